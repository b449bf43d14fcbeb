// Built with one layer's include paths by the layer tests: the header it names must not be found.
#include PROBE_HEADER
