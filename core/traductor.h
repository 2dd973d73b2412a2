#pragma once
// Run-time translation of the program's texts, keyed by the Spanish source
// text. The results are valid until the next call of the same function on the
// same thread.

// Environment texts (captions, messages, menus).
const char* Traduce(const char* clave);
// Device texts (data dictionary).
const char* TraduceDato(const char* clave);
// A translated text that is then used as a printf format: the translation is
// taken only when its conversions match those of the source key, so that a
// language file can never make the program read arguments it was not given.
const char* TraduceFormato(const char* clave);
