#pragma once
// Qt ends a program whose windowing system does not start (a display that
// cannot be opened) with abort(), which the crash handler would take for a
// crash and report. While the application object is made, that end is said
// in words on standard error instead, and the program ends with 1, leaving
// no report.

#include <string>

class AperturaPantalla {
 public:
  // `programa` names the program on the line ("Setara").
  explicit AperturaPantalla(const char* programa);
  ~AperturaPantalla();
  AperturaPantalla(const AperturaPantalla&) = delete;
  AperturaPantalla& operator=(const AperturaPantalla&) = delete;
};

// Why the display `pantalla` (the DISPLAY variable; empty or null when it is
// not set) could not be opened, and what to do, in the language given (9
// English, 10 Spanish; another, English).
std::string TextoPantallaNoAbierta(int idioma, const char* pantalla);
