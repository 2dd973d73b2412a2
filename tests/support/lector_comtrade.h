#pragma once
// A COMTRADE reader for the tests, written from IEEE C37.111 (1991 and 1999)
// and sharing nothing with the program's writers, so that a fault in a
// writer is not mirrored here.
//
// Configuration: station line (1991: two fields; 1999: a third with the
// revision year), channel counts "TT,##A,##D", analog and digital channel
// lines, line frequency, sampling rates, the first-sample and trigger times,
// the data file type and (1999) the time multiplier. It is strict about the
// revision the station line states: analog lines of 10 fields (1991) or 13
// (1999), digital lines of 3 (1991) or 5 (1999), and in 1999 the time
// multiplier line. Fields are trimmed of blanks; lines end in CR LF or LF,
// the last one may end without. Samples are numbered from 1 in order and
// their time stamps do not run back.
//
// Data: ASCII (one sample a line: number, time stamp, analog values, digital
// states) or BINARY (number and time stamp in 32 bits, analog values in 16
// bits, the digital states packed 16 a word, all least significant octet
// first).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prueba::comtrade {

struct CanalAnalogico {
  int numero = 0;
  std::string id;
  std::string fase;
  std::string componente;
  std::string unidad;
  double a = 0.0;
  double b = 0.0;
  double desfase = 0.0;
  long minimo = 0;
  long maximo = 0;
  // 1999 only.
  std::optional<double> primario;
  std::optional<double> secundario;
  std::string ps;
};

struct CanalDigital {
  int numero = 0;
  std::string id;
  std::string fase;       // 1999 only
  std::string componente;  // 1999 only
  int estado_normal = 0;
};

struct Tasa {
  double muestras_segundo = 0.0;
  long ultima = 0;
};

// A date and time as written, the year as it stands (two digits in 1991).
struct Instante {
  int dia = 0;
  int mes = 0;
  int anio = 0;
  int hora = 0;
  int minuto = 0;
  int segundo = 0;
  long microsegundo = 0;
  bool operator==(const Instante&) const = default;
};

struct Muestra {
  long numero = 0;
  std::optional<long> tiempo;  // none: blank (ASCII) or 0xFFFFFFFF (BINARY)
  std::vector<long> analogicos;
  std::vector<int> digitales;
};

struct Registro {
  std::string estacion;
  std::string dispositivo;
  int revision = 1991;
  int total = 0;
  int n_analogicos = 0;
  int n_digitales = 0;
  std::vector<CanalAnalogico> analogicos;
  std::vector<CanalDigital> digitales;
  double frecuencia = 0.0;
  std::vector<Tasa> tasas;
  Instante primera;
  Instante disparo;
  std::string tipo;  // "ASCII" or "BINARY"
  double multiplicador_tiempo = 1.0;
  std::vector<Muestra> muestras;

  // The octets of one BINARY sample.
  std::size_t TamMuestraBinaria() const;
  // Microseconds from the first sample's date to the trigger's, and the last
  // time stamp (times the multiplier; -1 when no sample has one): a trigger
  // inside the record lies between 0 and the last.
  long long DisparoDesdePrimera() const;
  long long UltimaDesdePrimera() const;
  // a x + b of analog channel c (from 0) in sample m.
  double Valor(std::size_t c, std::size_t m) const;
};

// A date and time as microseconds from a fixed day (a four-digit year).
long long Microsegundos(const Instante& t);

// The pair read, or none with the reason in *error.
std::optional<Registro> Lee(std::string_view cfg, std::string_view dat, std::string* error);
// The configuration alone.
std::optional<Registro> LeeCfg(std::string_view cfg, std::string* error);

}  // namespace prueba::comtrade
