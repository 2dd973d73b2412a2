/*
 * Reads a COMTRADE record, its configuration text and its ASCII or binary data, into a Registro,
 * and refuses input that breaks one of its checks. The configuration is parsed first, because its
 * revision, channel counts and file type decide how the samples are cut up. The helpers throw a
 * Fallo with the reason at the first thing wrong, and the two entry points, LeeCfg and Lee, turn
 * it into an empty result and an error text. Lee also checks the samples against the configuration
 * and against each other. The Registro methods then work out times and scaled values from what was
 * stored.
 */
#include "tests/support/lector_comtrade.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace prueba::comtrade {

namespace {

// Thrown by the helpers and caught in LeeCfg and Lee, so it does not reach the caller. Other
// exceptions are not caught there.
struct Fallo {
  std::string motivo;
};

// Strips blanks and tabs only, and gives an empty string when there is nothing else. The result is
// a copy, so it may outlive the text viewed.
std::string Recorta(std::string_view s) {
  std::size_t i = 0;
  std::size_t j = s.size();
  while (i < j && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (j > i && (s[j - 1] == ' ' || s[j - 1] == '\t')) --j;
  return std::string(s.substr(i, j - i));
}

// Accepts LF and CR LF ends, and a last line with no end. A final line end adds no empty line:
// "a\nb\n" gives two lines, while "a\n\n" gives "a" and an empty one.
std::vector<std::string> Lineas(std::string_view texto) {
  std::vector<std::string> lineas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fin = texto.find('\n', i);
    const bool con_salto = fin != std::string_view::npos;
    if (!con_salto) fin = texto.size();
    std::string_view l = texto.substr(i, fin - i);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lineas.emplace_back(l);
    i = con_salto ? fin + 1 : fin;
  }
  return lineas;
}

// Empty fields are kept, the last one too: "a,,b," gives four. The callers rely on this to check
// the exact number of fields in a line. Even an empty line gives one field.
std::vector<std::string> Campos(std::string_view linea) {
  std::vector<std::string> campos;
  std::size_t i = 0;
  for (;;) {
    const std::size_t coma = linea.find(',', i);
    campos.push_back(Recorta(linea.substr(i, coma == std::string_view::npos ? std::string_view::npos : coma - i)));
    if (coma == std::string_view::npos) break;
    i = coma + 1;
  }
  return campos;
}

long Entero(const std::string& s, const char* que) {
  long v = 0;
  const char* inicio = s.data();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
  if (!s.empty() && s[0] == '+') ++inicio;
  const auto r = std::from_chars(inicio, s.data() + s.size(), v);
  // The whole text has to be the number: an empty field, trailing characters as in "12x", or a
  // value too large for a long are all refused. The name in que tells which field it was.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) throw Fallo{std::string(que) + ": \"" + s + "\""};
  return v;
}

double Real(const std::string& s, const char* que) {
  double v = 0;
  const char* inicio = s.data();
  if (!s.empty() && s[0] == '+') ++inicio;
  // from_chars ignores the locale, so the decimal separator is a point wherever the tests run.
  const auto r = std::from_chars(inicio, s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) throw Fallo{std::string(que) + ": \"" + s + "\""};
  return v;
}

// "12A" / "4D": the count before the letter.
int Cuenta(const std::string& s, char letra) {
  // Either case of the letter is accepted: "12a" counts 12 when 'A' is asked for. A negative count
  // gets through here and is refused in Configuracion.
  if (s.empty() || std::toupper(static_cast<unsigned char>(s.back())) != letra) {
    throw Fallo{std::string("channel count without ") + letra + ": \"" + s + "\""};
  }
  return static_cast<int>(Entero(Recorta(s.substr(0, s.size() - 1)), "channel count"));
}

// Splits like Campos but does not trim, so a blank inside a date or time part makes Entero refuse
// it.
std::vector<std::string> Parte(const std::string& s, char separador) {
  std::vector<std::string> partes;
  std::size_t i = 0;
  for (;;) {
    const std::size_t p = s.find(separador, i);
    partes.push_back(s.substr(i, p == std::string::npos ? std::string::npos : p - i));
    if (p == std::string::npos) break;
    i = p + 1;
  }
  return partes;
}

// 1999 "dd/mm/yyyy,hh:mm:ss.ssssss"; 1991 "mm/dd/yy,hh:mm:ss.ssssss".
Instante LeeInstante(const std::string& linea, int revision) {
  const std::vector<std::string> c = Campos(linea);
  if (c.size() != 2) throw Fallo{"date line \"" + linea + "\""};
  const std::vector<std::string> fecha = Parte(c[0], '/');
  const std::vector<std::string> hora = Parte(c[1], ':');
  if (fecha.size() != 3 || hora.size() != 3) throw Fallo{"date line \"" + linea + "\""};
  Instante t;
  // The day and the month change places with the revision: "03/04/..." is 3 April in a 1999 record
  // and 4 March in a 1991 one.
  const bool dia_primero = revision >= 1999;
  t.dia = static_cast<int>(Entero(fecha[dia_primero ? 0 : 1], "day"));
  t.mes = static_cast<int>(Entero(fecha[dia_primero ? 1 : 0], "month"));
  t.anio = static_cast<int>(Entero(fecha[2], "year"));
  t.hora = static_cast<int>(Entero(hora[0], "hour"));
  t.minuto = static_cast<int>(Entero(hora[1], "minute"));
  const std::size_t punto = hora[2].find('.');
  // With no point, punto is npos and substr takes the whole text, so the fraction is optional.
  t.segundo = static_cast<int>(Entero(hora[2].substr(0, punto), "second"));
  if (punto != std::string::npos) {
    std::string fraccion = hora[2].substr(punto + 1);
    if (fraccion.empty() || fraccion.size() > 9) throw Fallo{"fraction of second \"" + hora[2] + "\""};
    // Brings the fraction to six digits, padding or cutting: "5" becomes 500000 microseconds, and
    // "123456789" becomes 123456.
    fraccion.resize(6, '0');
    t.microsegundo = Entero(fraccion, "microseconds");
  }
  if (t.mes < 1 || t.mes > 12 || t.dia < 1 || t.dia > 31 || t.hora > 23 || t.minuto > 59 || t.segundo > 59) {
    throw Fallo{"date out of range \"" + linea + "\""};
  }
  return t;
}

// Hands out the lines of the configuration one by one, going forward only. It owns them and never
// changes them, so a reference from Siguiente holds while the Cursor lives.
class Cursor {
 public:
  explicit Cursor(std::vector<std::string> lineas) : lineas_(std::move(lineas)) {}
  const std::string& Siguiente(const char* que) {
    if (i_ >= lineas_.size()) throw Fallo{std::string("the configuration ends before ") + que};
    return lineas_[i_++];
  }
  // Looks ahead without moving. Blank lines do not count, so empty lines at the end of the file
  // are tolerated.
  bool Queda() const {
    for (std::size_t k = i_; k < lineas_.size(); ++k) {
      if (!Recorta(lineas_[k]).empty()) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> lineas_;
  std::size_t i_ = 0;
};

// Each call to Siguiente uses up one line, so the order of the statements is the order of lines in
// the format; moving one would read the wrong line. Channel loops run on the counts read just
// before them.
Registro Configuracion(std::string_view texto) {
  Registro r;
  Cursor lineas(Lineas(texto));
  const std::vector<std::string> estacion = Campos(lineas.Siguiente("the station line"));
  // The number of fields tells the revision: a station line of two has no year and is taken as
  // 1991, one of three names its year, and only 1991 and 1999 are accepted.
  if (estacion.size() == 2) {
    r.revision = 1991;
  } else if (estacion.size() == 3) {
    r.revision = static_cast<int>(Entero(estacion[2], "revision year"));
    if (r.revision != 1991 && r.revision != 1999) throw Fallo{"revision year " + estacion[2]};
  } else {
    throw Fallo{"station line with " + std::to_string(estacion.size()) + " fields"};
  }
  r.estacion = estacion[0];
  r.dispositivo = estacion[1];

  const std::vector<std::string> cuentas = Campos(lineas.Siguiente("the channel counts"));
  if (cuentas.size() != 3) throw Fallo{"channel count line with " + std::to_string(cuentas.size()) + " fields"};
  r.total = static_cast<int>(Entero(cuentas[0], "total channels"));
  r.n_analogicos = Cuenta(cuentas[1], 'A');
  r.n_digitales = Cuenta(cuentas[2], 'D');
  // Negative counts are tested on their own because they could still add up, as 3 = 4 + -1 does.
  // The loops and the sample size rely on counts that are not negative.
  if (r.n_analogicos < 0 || r.n_digitales < 0 || r.total != r.n_analogicos + r.n_digitales) {
    throw Fallo{"channel counts " + std::to_string(r.total) + " != " + std::to_string(r.n_analogicos) + " + " +
                std::to_string(r.n_digitales)};
  }

  for (int i = 0; i < r.n_analogicos; ++i) {
    const std::vector<std::string> c = Campos(lineas.Siguiente("an analog channel"));
    // A 1999 line has three more fields than a 1991 one: primary, secondary and PS. The exact
    // count checked here makes the indexing below valid.
    if (c.size() != (r.revision >= 1999 ? 13u : 10u)) {
      throw Fallo{"analog channel line with " + std::to_string(c.size()) + " fields in a " +
                  std::to_string(r.revision) + " configuration"};
    }
    CanalAnalogico a;
    a.numero = static_cast<int>(Entero(c[0], "analog channel number"));
    a.id = c[1];
    a.fase = c[2];
    a.componente = c[3];
    a.unidad = c[4];
    a.a = Real(c[5], "multiplier");
    a.b = Real(c[6], "offset");
    a.desfase = Real(c[7], "skew");
    a.minimo = Entero(c[8], "min");
    a.maximo = Entero(c[9], "max");
    if (c.size() == 13) {
      a.primario = Real(c[10], "primary");
      a.secundario = Real(c[11], "secondary");
      a.ps = c[12];
      if (a.ps != "P" && a.ps != "p" && a.ps != "S" && a.ps != "s") throw Fallo{"PS field \"" + a.ps + "\""};
    }
    if (a.numero < 1 || a.numero > r.n_analogicos) throw Fallo{"analog channel number " + c[0]};
    r.analogicos.push_back(a);
  }
  for (int i = 0; i < r.n_digitales; ++i) {
    const std::vector<std::string> c = Campos(lineas.Siguiente("a digital channel"));
    CanalDigital d;
    if (c.size() != (r.revision >= 1999 ? 5u : 3u)) {
      throw Fallo{"digital channel line with " + std::to_string(c.size()) + " fields in a " +
                  std::to_string(r.revision) + " configuration"};
    }
    if (c.size() == 5) {
      d.fase = c[2];
      d.componente = c[3];
    }
    // The normal state is the last field in both layouts, index 4 of five or 2 of three, so back()
    // serves both.
    d.estado_normal = static_cast<int>(Entero(c.back(), "normal state"));
    d.numero = static_cast<int>(Entero(c[0], "digital channel number"));
    d.id = c[1];
    if (d.numero < 1 || d.numero > r.n_digitales) throw Fallo{"digital channel number " + c[0]};
    if (d.estado_normal != 0 && d.estado_normal != 1) throw Fallo{"normal state " + c.back()};
    r.digitales.push_back(d);
  }

  r.frecuencia = Real(Recorta(lineas.Siguiente("the line frequency")), "line frequency");
  const long nrates = Entero(Recorta(lineas.Siguiente("the number of rates")), "nrates");
  if (nrates < 0 || nrates > 1000) throw Fallo{"nrates " + std::to_string(nrates)};
  // With zero rates the format still has one rate line, hence at least one turn. This also leaves
  // tasas never empty, which Lee needs to call back() on it.
  for (long i = 0; i < std::max(nrates, 1L); ++i) {
    const std::vector<std::string> c = Campos(lineas.Siguiente("a sampling rate"));
    if (c.size() != 2) throw Fallo{"sampling rate line with " + std::to_string(c.size()) + " fields"};
    r.tasas.push_back({Real(c[0], "samp"), Entero(c[1], "endsamp")});
  }
  r.primera = LeeInstante(lineas.Siguiente("the first sample's time"), r.revision);
  r.disparo = LeeInstante(lineas.Siguiente("the trigger time"), r.revision);
  r.tipo = Recorta(lineas.Siguiente("the file type"));
  // Upper case lets "ascii" pass and makes the plain comparison in Lee enough. The cast to
  // unsigned char is needed because toupper is undefined for negative values other than EOF.
  std::transform(r.tipo.begin(), r.tipo.end(), r.tipo.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  if (r.tipo != "ASCII" && r.tipo != "BINARY") throw Fallo{"file type \"" + r.tipo + "\""};
  if (r.revision >= 1999) {
    r.multiplicador_tiempo = Real(Recorta(lineas.Siguiente("the time multiplier")), "timemult");
    // Written as a negation so that a NaN, which Real can read, is refused along with zero and
    // negative values.
    if (!(r.multiplicador_tiempo > 0.0)) throw Fallo{"timemult " + std::to_string(r.multiplicador_tiempo)};
  }
  if (lineas.Queda()) throw Fallo{"lines after the end of the configuration"};
  return r;
}

void DatosAscii(std::string_view texto, Registro& r) {
  // Sample number and time stamp, then one field for each channel: 4 analogue and 8 digital
  // channels make 14.
  const std::size_t campos = 2 + static_cast<std::size_t>(r.n_analogicos + r.n_digitales);
  for (const std::string& linea : Lineas(texto)) {
    if (Recorta(linea).empty()) continue;
    const std::vector<std::string> c = Campos(linea);
    if (c.size() != campos) {
      throw Fallo{"sample " + std::to_string(r.muestras.size() + 1) + " with " + std::to_string(c.size()) +
                  " fields, not " + std::to_string(campos)};
    }
    Muestra m;
    m.numero = Entero(c[0], "sample number");
    // An empty stamp is allowed and leaves the time unset, unlike an empty sample number, which
    // Entero refuses.
    if (!c[1].empty()) m.tiempo = Entero(c[1], "time stamp");
    for (int i = 0; i < r.n_analogicos; ++i) m.analogicos.push_back(Entero(c[2 + static_cast<std::size_t>(i)], "analog value"));
    for (int i = 0; i < r.n_digitales; ++i) {
      const long v = Entero(c[2 + static_cast<std::size_t>(r.n_analogicos + i)], "digital state");
      if (v != 0 && v != 1) throw Fallo{"digital state " + std::to_string(v)};
      m.digitales.push_back(static_cast<int>(v));
    }
    r.muestras.push_back(std::move(m));
  }
}

// Puts the octets together lowest first, so the result does not depend on the byte order of the
// machine. Each is widened before its shift, since shifting a promoted int by 24 could reach the
// sign bit.
uint32_t Lee32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Lee16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void DatosBinarios(std::string_view datos, Registro& r) {
  const std::size_t tam = r.TamMuestraBinaria();
  // The size is at least 8, even with no channels, so the remainder is always defined. Empty data
  // gives zero samples and no failure.
  if (datos.size() % tam != 0) {
    throw Fallo{std::to_string(datos.size()) + " octets are no whole number of " + std::to_string(tam) +
                "-octet samples"};
  }
  const auto* p = reinterpret_cast<const unsigned char*>(datos.data());
  for (std::size_t k = 0; k < datos.size() / tam; ++k, p += tam) {
    Muestra m;
    m.numero = Lee32(p);
    const uint32_t t = Lee32(p + 4);
    // All bits set stands for a missing time stamp, as an empty field does in ASCII data.
    if (t != 0xFFFFFFFFu) m.tiempo = t;
    const unsigned char* q = p + 8;
    // Analogue values are signed 16-bit numbers: 0xFFFE is read as -2. When the loop ends, q
    // stands at the first word of digital states.
    for (int i = 0; i < r.n_analogicos; ++i, q += 2) m.analogicos.push_back(static_cast<int16_t>(Lee16(q)));
    // Sixteen states to a word, lowest bit first: state 17, counted from 0, is bit 1 of the second
    // word.
    for (int i = 0; i < r.n_digitales; ++i) m.digitales.push_back((Lee16(q + 2 * (i / 16)) >> (i % 16)) & 1);
    r.muestras.push_back(std::move(m));
  }
}

}  // namespace

long long Microsegundos(const Instante& t) {
  // Days from 1 March of year 0 (proleptic Gregorian), so that any two dates
  // of a record subtract.
  const long long y = t.anio - (t.mes <= 2 ? 1 : 0);
  // The subtraction of 399 makes the division round down for negative years too, so yoe stays
  // between 0 and 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Months are counted from March, which puts the leap day last: 1 March gives 0, 1 April (153 +
  // 2) / 5 = 31, and 29 February 337 + 28 = 365.
  const long long doy = (153 * (t.mes + (t.mes > 2 ? -3 : 9)) + 2) / 5 + t.dia - 1;
  // 146097 is the number of days in 400 Gregorian years, leap days included.
  const long long dias = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return ((dias * 24 + t.hora) * 60 + t.minuto) * 60000000LL + t.segundo * 1000000LL + t.microsegundo;
}

std::size_t Registro::TamMuestraBinaria() const {
  // Eight octets for number and time, two for each analogue value, and digital states in whole
  // words: 3 analogue and 17 digital channels take 8 + 6 + 4 = 18.
  return 8 + 2 * static_cast<std::size_t>(n_analogicos) + 2 * static_cast<std::size_t>((n_digitales + 15) / 16);
}

// In microseconds, and negative when the trigger is earlier than the first sample.
long long Registro::DisparoDesdePrimera() const { return Microsegundos(disparo) - Microsegundos(primera); }

// Goes backwards to the last sample that has a stamp, as the final ones may lack it, and scales
// the stamp by the time multiplier. The result is -1 when no sample has one.
long long Registro::UltimaDesdePrimera() const {
  for (auto m = muestras.rbegin(); m != muestras.rend(); ++m) {
    if (m->tiempo) return std::llround(static_cast<double>(*m->tiempo) * multiplicador_tiempo);
  }
  return -1;
}

double Registro::Valor(std::size_t c, std::size_t m) const {
  // Applies the channel's multiplier and offset to the stored value. Both indices are positions
  // from 0, not the numbers written in the record, and at() throws when one is out of range.
  return analogicos.at(c).a * static_cast<double>(muestras.at(m).analogicos.at(c)) + analogicos.at(c).b;
}

// Parses the configuration alone, with no samples. The error text is written only on failure, and
// a null pointer is accepted by callers that do not want it.
std::optional<Registro> LeeCfg(std::string_view cfg, std::string* error) {
  try {
    return Configuracion(cfg);
  } catch (const Fallo& f) {
    if (error != nullptr) *error = f.motivo;
    return std::nullopt;
  }
}

std::optional<Registro> Lee(std::string_view cfg, std::string_view dat, std::string* error) {
  try {
    Registro r = Configuracion(cfg);
    if (r.tipo == "ASCII") {
      DatosAscii(dat, r);
    } else {
      DatosBinarios(dat, r);
    }
    // The last sample of the final rate is the total the configuration announces. Zero or less
    // announces nothing, so the number of samples is then not compared.
    const long ultima = r.tasas.back().ultima;
    if (ultima > 0 && static_cast<std::size_t>(ultima) != r.muestras.size()) {
      throw Fallo{"the configuration announces " + std::to_string(ultima) + " samples and the data holds " +
                  std::to_string(r.muestras.size())};
    }
    // Samples are numbered from 1 in order, and time does not run back.
    std::optional<long> anterior;
    for (std::size_t k = 0; k < r.muestras.size(); ++k) {
      const Muestra& m = r.muestras[k];
      if (m.numero != static_cast<long>(k + 1)) {
        throw Fallo{"sample " + std::to_string(k + 1) + " numbered " + std::to_string(m.numero)};
      }
      // Compares with the last stamp seen, not with the sample just before: for stamps 10, none, 5
      // the third is refused against 10. Equal stamps are accepted.
      if (m.tiempo && anterior && *m.tiempo < *anterior) {
        throw Fallo{"time stamp of sample " + std::to_string(k + 1) + " before the previous one"};
      }
      if (m.tiempo) anterior = m.tiempo;
    }
    return r;
  } catch (const Fallo& f) {
    if (error != nullptr) *error = f.motivo;
    return std::nullopt;
  }
}

}  // namespace prueba::comtrade
