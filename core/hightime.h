#pragma once
// Date-time with a resolution of 100 ns (CHighTime) and the matching signed
// duration (CDuracionHT). Device records carry times to the microsecond and
// oscillography needs exact differences between instants.
//
// The count of a date-time is the FILETIME scale: 100-ns ticks since
// 1601-01-01 00:00:00. A day may take any value when a date-time is built
// (2023-02-30 is 2 March); whether a record's date is a calendar date is
// decided by the device model.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/system_time.h"

// Status of a date-time or a duration. When it is not valid the count has no
// meaning and is left as it was.
enum EstadoHT : int32_t {
  HT_VALIDO = 0,
  HT_INVALIDO = 1,
  HT_NULO = 2,
};

// Framework texts shown for an invalid date-time and an invalid duration.
constexpr int IDS_FECHA_HORA_INVALIDA = 61593;
constexpr int IDS_DURACION_INVALIDA = 61594;

// Broken-down form used inside the conversions.
struct TIEMPO_HT {
  int32_t anio;
  int32_t mes;           // 1 to 12
  int32_t dia;           // 1 to 31
  int32_t hora;
  int32_t minuto;
  int32_t segundo;
  int32_t milisegundo;
  int32_t microsegundo;
  int32_t nanosegundo;
  int32_t dia_anio;      // 1 to 366
  int32_t dia_semana;    // 1 = Sunday to 7 = Saturday
};

// Fields to a count. False, with the count untouched, when the year is outside
// -29000 to 29000, the month outside 1 to 12, or the count would not fit in 64
// bits. Sub-day fields carry upward; the day may take any value.
bool CamposAHighTime(const TIEMPO_HT& campos, int64_t* cuenta);
// Count (0 or more) to fields. False for a negative count.
bool HighTimeACampos(int64_t cuenta, TIEMPO_HT* campos);
// Fields to the C library's broken-down time (daylight saving 0).
void CamposATm(const TIEMPO_HT& campos, std::tm* t);

// Position of the first occurrence of patron at or after inicio; -1 when there
// is none or the text is shorter than inicio.
int BuscaDesde(const char* texto, const char* patron, int inicio);
// Replaces every occurrence of patron in buffer (of tam bytes) and returns how
// many there were. When the result and its terminator would not fit, nothing
// changes and the result is 0.
int ReemplazaTodo(char* buffer, int tam, const char* patron, const char* reemplazo);

class CDuracionHT;

class CHighTime {
 public:
  // 1601-01-01 00:00:00, valid.
  CHighTime() = default;
  CHighTime(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundo = 0,
            int microsegundo = 0, int nanosegundo = 0);
  explicit CHighTime(const FILETIME& ft);
  explicit CHighTime(const SYSTEMTIME& st);
  // A 64-bit C time as local time.
  explicit CHighTime(int64_t tiempo_c);

  CHighTime& operator=(const FILETIME& ft);
  CHighTime& operator=(const SYSTEMTIME& st);
  // A 64-bit C time as local time; a time that cannot be converted makes the
  // value invalid and is reported.
  CHighTime& AsignaTime64(int64_t tiempo_c);

  // The current local time, to the millisecond.
  static CHighTime Ahora();

  bool PonFechaHora(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundo,
                    int microsegundo, int nanosegundo);

  EstadoHT Estado() const { return estado_; }
  void PonEstado(EstadoHT estado) { estado_ = estado; }
  int64_t Cuenta() const { return cuenta_; }

  // Arithmetic: null if either operand is null, else invalid if either is
  // invalid (or the result would overflow), else valid.
  CDuracionHT Resta(const CHighTime& otro) const;
  CHighTime SumaDuracion(const CDuracionHT& d) const;
  CDuracionHT operator-(const CHighTime& otro) const;
  CHighTime operator-(const CDuracionHT& d) const;
  CHighTime operator+(const CDuracionHT& d) const;

  // Parts; -1 when the value is not valid or cannot be split.
  int Anio() const;
  int Mes() const;
  int Dia() const;
  int Hora() const;
  int Minuto() const;
  int Segundo() const;
  int Milisegundo() const;
  int Microsegundo() const;
  int Nanosegundo() const;
  int DiaSemana() const;  // 1 = Sunday
  int DiaAnio() const;

  bool ComoSystemTime(SYSTEMTIME* st) const;

  // strftime formats plus "%s"/"%#s" (milliseconds), "%u"/"%#u"
  // (microseconds) and "%n"/"%#n" (nanoseconds); the "#" forms drop leading
  // zeros. Null gives an empty text, invalid the framework text 61593.
  std::string Formato(const char* formato) const;
  std::string FormatoRecurso(int id_formato) const;
  // Writes into buffer (tam bytes, always terminated) and returns it; none when
  // the buffer is missing, tam is 0 or less, or the value is null.
  char* FormatoBuffer(char* buffer, int tam, const char* formato) const;

  // Archive form: status, high and low 32 bits of the count, little-endian.
  void EscribeArchivo(std::vector<uint8_t>& salida) const;
  // Reads the 12 bytes at pos and moves pos past them; false, with nothing
  // changed, when fewer remain.
  bool LeeArchivo(const uint8_t* datos, std::size_t tam, std::size_t* pos);

 private:
  friend class CDuracionHT;
  bool Campos(TIEMPO_HT* campos) const;
  void PonDesdeCampos(const TIEMPO_HT& campos);

  EstadoHT estado_ = HT_VALIDO;
  int64_t cuenta_ = 0;
};

class CDuracionHT {
 public:
  CDuracionHT() = default;
  CDuracionHT(int64_t dias, int64_t horas, int64_t minutos, int64_t segundos, int64_t milisegundos = 0,
              int64_t microsegundos = 0, int64_t nanosegundos = 0);

  // Arguments may exceed their natural range (they carry); nanoseconds round
  // to the nearest 100 ns, half away from zero. Invalid when the count would
  // not fit in 64 bits.
  void PonDuracion(int64_t dias, int64_t horas, int64_t minutos, int64_t segundos, int64_t milisegundos,
                   int64_t microsegundos, int64_t nanosegundos);

  EstadoHT Estado() const { return estado_; }
  void PonEstado(EstadoHT estado) { estado_ = estado; }
  int64_t Cuenta() const { return cuenta_; }

  // The same as CHighTime::Resta, for callers that hold two date-times.
  static CDuracionHT Resta(const CHighTime& a, const CHighTime& b);
  CDuracionHT operator+(const CDuracionHT& otro) const;

  // Parts (signed, truncated toward zero) and totals.
  int64_t Dias() const;
  int64_t Horas() const;
  int64_t Minutos() const;
  int64_t Segundos() const;
  int64_t Milisegundos() const;
  int64_t Microsegundos() const;
  int64_t Nanosegundos() const;
  int64_t TotalDias() const;
  int64_t TotalHoras() const;
  int64_t TotalMinutos() const;
  int64_t TotalSegundos() const;
  int64_t TotalMilisegundos() const;
  int64_t TotalMicrosegundos() const;
  // Saturates at the 64-bit limits for durations beyond about 29 years.
  int64_t TotalNanosegundos() const;

  // Codes "%D"/"%#D" (whole days), "%s"/"%#s", "%u"/"%#u", "%n"/"%#n" (the
  // sub-second parts, made positive); the rest goes to strftime with the
  // magnitude of the duration split as a time of day ("%H:%M:%S"). Null gives
  // an empty text, invalid the framework text 61594.
  std::string Formato(const char* formato) const;
  std::string FormatoRecurso(int id_formato) const;
  char* FormatoBuffer(char* buffer, int tam, const char* formato) const;

 private:
  friend class CHighTime;

  EstadoHT estado_ = HT_VALIDO;
  int64_t cuenta_ = 0;
};
