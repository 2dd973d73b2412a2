#pragma once
// A small unit of complex arithmetic with console input and output. An
// operation with no value (division by zero, log of 0, a power of 0) stops
// the program: "\aerror: " and the message on standard output, exit code 1.

#include <iosfwd>

struct Complejo {
  double re = 0;
  double im = 0;

  Complejo() = default;
  Complejo(double real, double imag = 0) : re(real), im(imag) {}  // NOLINT: a real is a complex
};

// Prompts "(real, imag): " on standard output and reads "(re,im)", "(re)" or
// a plain real. A form opened with "(" and not closed fails the stream and
// leaves z as it was.
std::istream& operator>>(std::istream& entrada, Complejo& z);
// "(re, im)".
std::ostream& operator<<(std::ostream& salida, const Complejo& z);

// Equality compares both parts exactly; the order compares the moduli.
bool operator==(const Complejo& a, const Complejo& b);
bool operator!=(const Complejo& a, const Complejo& b);
bool operator<(const Complejo& a, const Complejo& b);
bool operator<=(const Complejo& a, const Complejo& b);
bool operator>(const Complejo& a, const Complejo& b);
bool operator>=(const Complejo& a, const Complejo& b);

Complejo operator+(const Complejo& a, const Complejo& b);
Complejo operator-(const Complejo& a, const Complejo& b);
Complejo operator*(const Complejo& a, const Complejo& b);
Complejo operator/(const Complejo& a, const Complejo& b);

double modulo(const Complejo& z);
Complejo polar(double modulo, double angulo);
Complejo exp(const Complejo& z);
Complejo log(const Complejo& z);
// 1 for the exponent 0, also for z = 0; otherwise z = 0 stops the program.
Complejo pow(const Complejo& z, const Complejo& e);
Complejo sqrt(const Complejo& z);
Complejo sin(const Complejo& z);
Complejo cos(const Complejo& z);
Complejo tan(const Complejo& z);
Complejo sinh(const Complejo& z);
Complejo cosh(const Complejo& z);
Complejo tanh(const Complejo& z);
