// The pause that |PA makes, and the closing banner that ends a visit.
#pragma once

// Waits for one key and puts the colours in force before it back.
void pause_for_key();
// The last screen of a visit; ends with a wait for one key.
void closing_banner();
