// The pause that |PA makes, and the closing banner that ends a visit.
#pragma once
#include <cstdint>

class PauseKeyTest;

// 1 to n - 1, from the standard library's pseudo-random generator.
int16_t random_choice(int16_t n);

// Plays one of the "Press A Key" animations, picked at random, on the current line until a
// key comes, takes that key and puts the colours in force before it back. The cursor stays
// where the animation left it.
void pause_for_key();
// The same pause, with the test asked before every step of the animation given: what
// pause_for_key() does with a PauseWatch (pause_watch.h).
void pause_for_key(PauseKeyTest& keys);

// The last screen of a visit: the bullet field with the maker's name, the slogan and the
// prompt; ends with a wait for one key.
void closing_banner();
