#!/bin/sh
# Runs one DOS program under DOSBox, headless, in a fresh C: drive with a SUBDIR\ in it; prints
# what it wrote and exits with its exit code (0, 1, or 2 for any higher one).
#   run_under_dosbox.sh DOSBOX PROGRAM.EXE CWSDPMI.EXE DRIVE_DIR
set -e
dosbox=$1 program=$2 cwsdpmi=$3 drive=$4
rm -rf "$drive"
mkdir -p "$drive/SUBDIR"
cp "$program" "$drive/TEST.EXE"
cp "$cwsdpmi" "$drive/CWSDPMI.EXE"
# An IF line's redirection applies even when it is false: the codes are written by plain lines.
printf '@echo off\r\nTEST.EXE > OUT.TXT\r\nif errorlevel 2 goto two\r\nif errorlevel 1 goto one\r\necho 0> RC.TXT\r\ngoto end\r\n:two\r\necho 2> RC.TXT\r\ngoto end\r\n:one\r\necho 1> RC.TXT\r\n:end\r\n' > "$drive/RUN.BAT"
cat > "$drive/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=auto
[autoexec]
mount c "$drive"
c:
call RUN.BAT
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 100 "$dosbox" -conf "$drive/dosbox.conf" \
    >"$drive/dosbox.log" 2>&1 || true
[ -f "$drive/OUT.TXT" ] && tr -d '\r' < "$drive/OUT.TXT"
if [ ! -f "$drive/RC.TXT" ]; then
    echo "the program did not finish under DOSBox"
    exit 1
fi
exit "$(tr -dc '0-9' < "$drive/RC.TXT")"
