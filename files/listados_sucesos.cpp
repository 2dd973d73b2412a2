/*
 * Turns a list of device events into a tab-separated text for spreadsheets or an SQL script, and
 * writes it to the path in the export request. The Texto functions build the whole output in
 * memory; the Exporta functions call them, write the bytes, clear the status line and report the
 * count. Both outputs take their magnitude columns from the device's own event list, not from the
 * events passed in, so exporting a part of the list keeps the same columns. The last function puts
 * both exports into the record lists' output table.
 */
#include "files/listados_sucesos.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_set>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kFinLinea = "\r\n";
constexpr const char* kTablaSQL = "events";
// Magnitude and value pairs in a table row. The CREATE TABLE and each INSERT must agree on it: 5
// fixed columns plus 2 * 16 make 37 values.
constexpr int kParesSQL = 16;
constexpr int kMaxMagsLista = 128;

std::string HoraLocal() {
  const std::time_t ahora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&ahora, &tm);
  char texto[32] = {};
  std::strftime(texto, sizeof texto, "%d/%m/%y %H:%M:%S", &tm);
  return texto;
}

// The bytes into the file, a new copy in its place (nuevo) or at its end.
// False after telling the system's error and the message, or that the file
// is read only.
bool Escribe(const std::string& path, bool nuevo, const std::string& bytes, const char* mensaje) {
  int error = 0;
  if (EscribeListado(path, nuevo, bytes, &error)) return true;
  MensajeFalloEscritura(path, error, mensaje, __FILE__, __LINE__);
  return false;
}

std::string TituloHora(const LOGICAL_DEVICE* p_LD) {
  return Traduce(p_LD != nullptr && p_LD->con_intervalo_sucs ? "Intervalo" : "Hora");
}

// A value the database reads as a number, written as it is; anything else
// ("***", an option text) becomes a literal.
std::string ValorSQL(const std::string& valor) {
  // An empty value becomes NULL without quotes, so the REAL column holds no value instead of an
  // empty text.
  if (valor.empty()) return "NULL";
  const char* inicio = valor.c_str();
  char* fin = nullptr;
  // strtod sets errno only on a range error, so an older value has to be cleared first.
  errno = 0;
  const double d = std::strtod(inicio, &fin);
  // The whole text must be consumed: "1.5" passes, while "12 A" stops at the space and is quoted.
  // strtod also accepts hexadecimal, "inf" and "nan", which are not plain SQL numbers; the letter
  // check sends those to the literal, so "0x10" is quoted.
  const bool numero = fin != inicio && *fin == '\0' && std::isfinite(d) && errno != ERANGE &&
                      valor.find_first_of("xXnNiI") == std::string::npos;
  return numero ? valor : LiteralSQL(valor);
}

}  // namespace

std::vector<int32_t> NumerosMagnitudesSucesos(const LOGICAL_DEVICE* p_LD) {
  std::vector<int32_t> numeros;
  if (p_LD == nullptr || p_LD->p_sucesos == nullptr) return numeros;
  std::unordered_set<int32_t> vistos;
  for (const SUCESO_REG* r : *p_LD->p_sucesos) {
    // The count comes from the record, so it is bounded before it indexes mags; a negative one
    // reads nothing.
    const int32_t n = std::clamp<int32_t>(r->n_mags, 0, MAX_MAGS_SUCESO);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t num = r->mags[i].num_mag;
      // Repeats are dropped before the limit is tested, so a number already listed does not raise
      // the assertion when the list is full.
      if (vistos.count(num) != 0) continue;
      if (static_cast<int>(numeros.size()) + 1 > kMaxMagsLista) {
        ASERCION_TEXTO(false, "p_mags_cols->n_mags + 1 <= MAX_MAGS_LISTA_SUCS");
        continue;
      }
      vistos.insert(num);
      numeros.push_back(num);
    }
  }
  // Sorting comes after the limit, so a full list holds the first 128 numbers met, not the 128
  // lowest.
  std::sort(numeros.begin(), numeros.end());
  return numeros;
}

std::string LiteralSQL(const std::string& texto) {
  std::string s = "'";
  for (const char c : texto) {
    if (c == '\'') s += '\'';
    s += c;
  }
  return s + "'";
}

std::string TextoSucesosXLS(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const std::string& hora) {
  const std::vector<int32_t> mags = NumerosMagnitudesSucesos(p_LD);
  std::string t = hora + kFinLinea;
  std::string titulo = Formato(TraduceFormato("Registros\\Sucesos: %d elementos"), static_cast<int>(r.size()));
  DamePathElemento(p_LD, &titulo);
  t += titulo + kFinLinea + kFinLinea;
  t += Traduce("RegsSals");
  t += "\t";
  t += TituloHora(p_LD);
  t += "\t";
  t += Traduce("Suceso");
  for (const int32_t m : mags) {
    t += '\t';
    t += TextoMagnitudConUnidad(p_LD, m);
  }
  t += kFinLinea;
  const std::string formato = Traduce("%d/%m/%Y %H:%M:%S.%s");
  for (const SUCESO_REG& s : r) {
    // An event the profile does not know has no text to write.
    if (s.convertido != 1) continue;
    // The first column is filled in both cases, keeping the later cells under their titles.
    t += s.guardado == 1 ? "#\t" : " \t";
    t += FormateaFechaHora(s.fecha, formato.c_str()) + " ms\t";
    t += DameTextoSuceso(p_LD, s.num_suc);
    for (const int32_t m : mags) {
      t += '\t';
      t += FormateaMagnitudSuceso(p_LD, m, s, true, true);
    }
    t += kFinLinea;
  }
  return t;
}

// Builds the table definition and then one INSERT per event, with the device's name split into
// address and model.
std::string TextoSucesosSQL(const LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r) {
  const std::string nombre = p_LD != nullptr ? Campo(p_LD->nombre) : std::string();
  int dir = -1;
  std::string modelo = nombre;
  const std::size_t guion = nombre.find('-');
  char* fin = nullptr;
  const long d = guion != std::string::npos && guion > 0 ? std::strtol(nombre.c_str(), &fin, 10) : 0;
  // The digits must run right up to the first hyphen and something must follow it: "12-ABC" gives
  // dir 12 and model "ABC". "12A-X", "-5" and "12-" fail, keeping dir -1 and the whole name as the
  // model.
  if (guion != std::string::npos && guion > 0 && fin == nombre.c_str() + guion && guion + 1 < nombre.size()) {
    dir = static_cast<int>(d);
    modelo = nombre.substr(guion + 1);
  } else {
    TrazaPrintf("SQL.Imposible convertir \"%s\"\n", nombre.c_str());
  }
  std::replace(modelo.begin(), modelo.end(), '#', '_');
  std::replace(modelo.begin(), modelo.end(), '*', '_');

  // IF NOT EXISTS lets scripts appended to one file, or run again on the same database, pass this
  // statement.
  std::string t = Formato("CREATE TABLE IF NOT EXISTS \"%s\" (", kTablaSQL) + kFinLinea;
  t += std::string("\tModel VARCHAR(40) NOT NULL,") + kFinLinea;
  t += std::string("\tDir INTEGER NOT NULL,") + kFinLinea;
  t += std::string("\tStamp TIMESTAMP NOT NULL,") + kFinLinea;
  t += std::string("\tId VARCHAR(100) NOT NULL,") + kFinLinea;
  t += std::string("\tTxt VARCHAR(300) NOT NULL,") + kFinLinea;
  for (int n = 0; n < kParesSQL; ++n) {
    t += Formato("\tMag%02d VARCHAR(32)", n);
    t += Formato(", Val%02d REAL", n);
    // The last pair takes no comma because the closing bracket follows.
    t += n + 1 < kParesSQL ? "," : "";
    t += kFinLinea;
  }
  t += std::string(");") + kFinLinea;

  const std::vector<int32_t> mags = NumerosMagnitudesSucesos(p_LD);
  // Only the 16 lowest magnitude numbers fit in the table; the spreadsheet text has no such cut.
  const std::size_t k = std::min<std::size_t>(mags.size(), kParesSQL);
  std::vector<std::string> titulos;
  for (std::size_t i = 0; i < k; ++i) titulos.push_back(TextoMagnitudConUnidad(p_LD, mags[i]));
  const std::string cabecera = Formato("INSERT INTO \"%s\" VALUES(", kTablaSQL);
  const std::string estado = Traduce("Exportando sucesos");
  for (std::size_t e = 0; e < r.size(); ++e) {
    const SUCESO_REG& s = r[e];
    // Progress is shown every tenth event; event 50 of 200 shows 25.0%.
    if (e % 10 == 0) {
      TextoEstado(-1, -1,
                  Formato("%.1f%% %s", 100.0 * static_cast<double>(e) / static_cast<double>(r.size()), estado.c_str())
                      .c_str());
    }
    t += cabecera + LiteralSQL(modelo);
    t += Formato(",%d", dir);
    // Zero-padded fields from year down to milliseconds make the stamps sort by time even when
    // compared as text.
    t += Formato(",'%04u-%02d-%02d %02d:%02d:%02d.%03u'", static_cast<unsigned>(s.fecha.anio), s.fecha.mes,
                 s.fecha.dia, s.fecha.hora, s.fecha.minuto, s.fecha.segundo,
                 static_cast<unsigned>(s.fecha.milisegundos));
    t += Formato(",%d", s.num_suc);
    t += ',';
    t += LiteralSQL(DameTextoSuceso(p_LD, s.num_suc));
    for (std::size_t i = 0; i < k; ++i) {
      t += ',';
      t += LiteralSQL(titulos[i]);
      t += ',';
      t += ValorSQL(FormateaMagnitudSuceso(p_LD, mags[i], s, true, false));
    }
    // The INSERT names no columns, so each row must supply them all: 3 magnitudes leave 13 pairs
    // to fill with NULL.
    for (std::size_t i = k; i < kParesSQL; ++i) t += ",NULL,NULL";
    t += std::string(");") + kFinLinea;
  }
  return t;
}

bool ExportaSucesosXLS(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) {
  TextoEstado(-1, -1, Traduce("Exportando sucesos"));
  const std::string texto = platform::Utf8ToCp1252(TextoSucesosXLS(p_LD, r, HoraLocal()));
  const bool escrito = Escribe(h.path, h.sobreescribir != 0, texto, TEXTO_ENTORNO("No se puede exportar a Excel"));
  // The result is kept in escrito so that the status line is cleared after a failure too.
  BorraTextoEstado();
  if (escrito) MensajeBox(TraduceFormato("Se han exportado %d sucesos"), static_cast<int>(r.size()));
  return escrito;
}

bool ExportaSucesosSQL(LOGICAL_DEVICE* p_LD, const std::vector<SUCESO_REG>& r, const HEXPORT_REGS& h) {
  TextoEstado(0, 1000, Traduce("Exportando sucesos"));
  // SQLite's text is UTF-8, and so is the script.
  const std::string texto = TextoSucesosSQL(p_LD, r);
  const bool escrito = Escribe(h.path, h.sobreescribir != 0, texto, TEXTO_ENTORNO("No se puede exportar a SQL"));
  BorraTextoEstado();
  if (escrito) MensajeBox(TraduceFormato("Se han exportado %d sucesos"), static_cast<int>(r.size()));
  return escrito;
}

void RegistraListadosSucesos() {
  // Starts from the current table and changes two entries, so outputs registered by others are
  // kept when it is set again.
  SALIDAS_REGISTROS salidas = SalidasRegistros();
  salidas.ExportaSucesosXLS = ExportaSucesosXLS;
  salidas.ExportaSucesosSQL = ExportaSucesosSQL;
  FijaSalidasRegistros(salidas);
}
