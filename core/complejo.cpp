/*
 * Implements complex arithmetic on pairs of doubles, from stream input and output to powers and
 * trigonometric functions. Division, log and pow check for operands without a result and end the
 * process through ErrorComplejo, so callers get no error value to test. Powers and roots work in
 * polar form, and the tangents are built as quotients that inherit the check in division.
 */
#include "core/complejo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

[[noreturn]] void ErrorComplejo(const char* mensaje) {
  // Text waiting in std::cout goes out first, so that it appears ahead of the message printed
  // through stdio.
  std::cout.flush();
  std::printf("\aerror: %s\n", mensaje);
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace

std::istream& operator>>(std::istream& entrada, Complejo& z) {
  std::cout << "(real, imag): ";
  std::cout.flush();
  double re = 0;
  double im = 0;
  char c = 0;
  entrada >> c;
  // The first visible character picks the form. In "(3)" the character after the number is already
  // ")", so the imaginary part stays 0.
  if (c == '(') {
    entrada >> re >> c;
    if (c == ',') entrada >> im >> c;
    if (c != ')') entrada.setstate(std::ios::failbit);
  } else if (entrada) {
    // The character belongs to the number: for "2.5" the "2" must go back before the value is
    // read.
    entrada.putback(c);
    entrada >> re;
  }
  if (entrada) z = Complejo(re, im);
  return entrada;
}

std::ostream& operator<<(std::ostream& salida, const Complejo& z) {
  return salida << '(' << z.re << ", " << z.im << ')';
}

bool operator==(const Complejo& a, const Complejo& b) { return a.re == b.re && a.im == b.im; }
bool operator!=(const Complejo& a, const Complejo& b) { return !(a == b); }
// Ordering by modulus does not agree with equality: 3+4i and 5 both have modulus 5, so each is <=
// the other, yet they are not equal.
bool operator<(const Complejo& a, const Complejo& b) { return modulo(a) < modulo(b); }
bool operator<=(const Complejo& a, const Complejo& b) { return modulo(a) <= modulo(b); }
bool operator>(const Complejo& a, const Complejo& b) { return modulo(a) > modulo(b); }
bool operator>=(const Complejo& a, const Complejo& b) { return modulo(a) >= modulo(b); }

Complejo operator+(const Complejo& a, const Complejo& b) { return {a.re + b.re, a.im + b.im}; }
Complejo operator-(const Complejo& a, const Complejo& b) { return {a.re - b.re, a.im - b.im}; }
Complejo operator*(const Complejo& a, const Complejo& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Complejo operator/(const Complejo& a, const Complejo& b) {
  // Multiplying above and below by the conjugate of b leaves this real divisor: (1+2i)/(1+i) gives
  // 3/2 and 1/2, that is 1.5+0.5i.
  const double denominador = b.re * b.re + b.im * b.im;
  if (denominador == 0) ErrorComplejo("división por cero");
  return {(a.re * b.re + a.im * b.im) / denominador, (a.im * b.re - a.re * b.im) / denominador};
}

double modulo(const Complejo& z) { return std::sqrt(z.re * z.re + z.im * z.im); }

Complejo polar(double modulo, double angulo) {
  return {modulo * std::cos(angulo), modulo * std::sin(angulo)};
}

Complejo exp(const Complejo& z) { return polar(std::exp(z.re), z.im); }

Complejo log(const Complejo& z) {
  const double m = modulo(z);
  if (m == 0) ErrorComplejo("log(0)");
  // The angle comes from atan2, so the imaginary part lies between -pi and pi.
  return {std::log(m), std::atan2(z.im, z.re)};
}

Complejo pow(const Complejo& z, const Complejo& e) {
  // Must precede the test for z = 0, or 0 to the power 0 would stop the program.
  if (e.re == 0 && e.im == 0) return 1;
  if (z.re == 0 && z.im == 0) ErrorComplejo("en pow(z, e), z = 0");
  const double ln_mod = std::log(modulo(z));
  const double arg = std::atan2(z.im, z.re);
  // Computes exp(e * log z), with the real part of the product giving the modulus and the
  // imaginary part the angle. For z = -4 and e = 0.5 that is modulus 2 and angle pi/2, about 2i.
  return polar(std::exp(ln_mod * e.re - arg * e.im), arg * e.re + ln_mod * e.im);
}

Complejo sqrt(const Complejo& z) { return pow(z, 0.5); }

Complejo sin(const Complejo& z) {
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}
Complejo cos(const Complejo& z) {
  return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}
// Where the cosine is exactly 0, the division ends the program.
Complejo tan(const Complejo& z) { return sin(z) / cos(z); }

Complejo sinh(const Complejo& z) {
  return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}
Complejo cosh(const Complejo& z) {
  return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}
Complejo tanh(const Complejo& z) { return sinh(z) / cosh(z); }
