// PUQ-kind records (self-powered relays) to COMTRADE 1999 with a BINARY data
// file.
//
// The record: a 34-octet header, then a ring of 1800 readings in blocks of
// nine (66 octets): a digital word, then eight samples of four analog values
// (IA, IB, IC, IG). Numbers go least significant octet first.

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "core/TraceMaker.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "platform/replace_destination.h"

namespace {

// The sizes depend on each other: 1800 readings / 9 per block is 200 blocks, each with 8 samples,
// hence 1600 samples. A block is 2 + 8 * 4 * 2 = 66 octets, so a full record takes 34 + 200 * 66 =
// 13234.
constexpr std::size_t kTamCabecera = 34;
constexpr int kMaxMuestras = 1600;
constexpr int kLecturasAnillo = 1800;
constexpr int kLecturasBloque = 9;
constexpr std::size_t kTamBloque = 66;
constexpr int kMaxAnalogicos = 4;
constexpr int kMaxDigitales = 16;
// Flag in the top bit of the month and hour octets of the header's two dates. It must be cleared
// before the date is read: a month octet of 0x85 would otherwise count as 133 instead of 5.
constexpr uint8_t kBitInvalido = 0x80;
// The line frequencies taken, in hertz.
constexpr double kMinFrecuencia = 1.0;
constexpr double kMaxFrecuencia = 1000.0;

// Scale factors from a stored sample to amperes, written in each analog channel line;
// PreparaOsciloPUQ chooses between them by the relay's rated current.
constexpr double kMultiplicador1A = 0.0014550417195582693;
constexpr double kMultiplicador5A = 0.007167693199794431;

// A date of the header: year - 2000, month, day, hour, minute, second, then
// the milliseconds (16 bits).
struct FechaPUQ {
  int anio, mes, dia, hora, minuto, segundo, milisegundo;
};

// Reads eight octets with no length check of its own, so the caller must have verified the
// header's size.
FechaPUQ LeeFecha(const uint8_t* p) {
  return {p[0], p[1], p[2], p[3], p[4], p[5], Lee16(p + 6)};
}

std::string TextoFecha(int dia, int mes, int anio, int hora, int minuto, int segundo, long microsegundos) {
  return Formato("%02d/%02d/%04d,%02d:%02d:%02d.%06ld", dia, mes, anio, hora, minuto, segundo, microsegundos);
}

// The octets may hold any bit pattern, NaN and infinity included, so a value used in arithmetic
// has to be range-checked first.
float LeeReal(const uint8_t* p) {
  return std::bit_cast<float>(Lee32(p));
}

// The trigger less the pre-trigger time, through the calendar; false for a
// date that is not one.
bool RestaMilisegundos(const FechaPUQ& f, int64_t ms, std::string* texto) {
  using namespace std::chrono;
  const year_month_day ymd{year{2000 + f.anio}, month{static_cast<unsigned>(f.mes)},
                           day{static_cast<unsigned>(f.dia)}};
  // Only the upper limits need testing, since the fields come from unsigned octets. ymd.ok()
  // refuses days such as 30 February.
  if (!ymd.ok() || f.hora > 23 || f.minuto > 59 || f.segundo > 59 || f.milisegundo > 999) return false;
  // Subtracting on a time point carries across days, months and leap years: 01/03/2024
  // 00:00:00.050 less 100 ms gives 29/02/2024 23:59:59.950.
  const sys_time<milliseconds> t = sys_days{ymd} + hours{f.hora} + minutes{f.minuto} + seconds{f.segundo} +
                                   milliseconds{f.milisegundo} - milliseconds{ms};
  const sys_days dias = floor<days>(t);
  const year_month_day r{dias};
  const hh_mm_ss<milliseconds> h{t - dias};
  *texto = TextoFecha(static_cast<int>(static_cast<unsigned>(r.day())), static_cast<int>(static_cast<unsigned>(r.month())),
                      static_cast<int>(r.year()), static_cast<int>(h.hours().count()),
                      static_cast<int>(h.minutes().count()), static_cast<int>(h.seconds().count()),
                      static_cast<long>(h.subseconds().count()) * 1000);
  return true;
}

// These limits keep the channel indexes inside the four-entry and sixteen-entry tables below, and
// the digital states inside one 16-bit word.
bool ContadoresValidos(int analogicos, int digitales) {
  return analogicos >= 0 && analogicos <= kMaxAnalogicos && digitales >= 0 && digitales <= kMaxDigitales;
}

// Offset of a reading in the record.
std::size_t PosicionLectura(int lectura) {
  // Reading 0 of a block is its digital word and readings 1 to 8 are its samples. Reading 10 is in
  // block 1, position 1: 34 + 66 + 2 + 0 = 102.
  const std::size_t bloque = static_cast<std::size_t>(lectura / kLecturasBloque);
  const int dentro = lectura % kLecturasBloque;
  return kTamCabecera + bloque * kTamBloque + (dentro == 0 ? 0 : 2 + static_cast<std::size_t>(dentro - 1) * 8);
}

void PonDatos32(std::vector<uint8_t>& b, uint32_t v) {
  Anade32(&b, v);
}

void PonDatos16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends to *datos, so callers pass an empty vector. After a read error the part already read
// stays there, and the false result is what tells the caller to drop it.
bool LeeRegistro(const char* path, std::vector<uint8_t>* datos) {
  std::FILE* fp = platform::OpenRegularFileForReading(path, "rb");
  if (fp == nullptr) return false;
  uint8_t bloque[16384];
  std::size_t leidos = 0;
  while ((leidos = std::fread(bloque, 1, sizeof bloque, fp)) > 0) datos->insert(datos->end(), bloque, bloque + leidos);
  const bool bien = std::ferror(fp) == 0;
  std::fclose(fp);
  return bien;
}

std::string ConExtension(const char* path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

// The generators' file step: the octets written as a file beside the record,
// then handed out. The file is a copy that never takes the name's place and
// is removed through the folder held: a file already at the name stays as it
// was, and one not written whole (a full disk, the file size limit) leaves
// nothing behind. -20 when it cannot be created, codigo when it is not
// written whole.
int DejaFichero(const std::string& path, const void* datos, std::size_t n, int codigo,
                std::vector<uint8_t>* salida) {
  platform::ReplacingWrite copia;
  if (copia.Open(path) < 0) {
    TrazaPrintf("Imposible abrir %s", path.c_str());
    return -20;
  }
  if (!copia.Write(std::string_view(static_cast<const char*>(datos), n))) {
    TrazaPrintf("Error escribiendo %s", path.c_str());
    return codigo;
  }
  // The caller's buffer is replaced only once the write has succeeded; on either error it keeps
  // what it had.
  const uint8_t* p = static_cast<const uint8_t*>(datos);
  salida->assign(p, p + n);
  return 0;
}

// The index is the signal's bit in the digital word, 0 to 15. Only the last name depends on the
// model.
const char* NombreDigital(int i, char modelo) {
  static const char* const kNombres[] = {"UCSII_Arr", "UCSIT_Arr",   "UDFA_Arr",       "UFIT_Act",
                                         "UCSII_Act", "UCSIT_Act",   "UDFA_Act",       "DMC_Act",
                                         "UIT_Act",   "M_LocalTrip", "EG_ExtProtTrip", "OscExtTrigger",
                                         "DO_1",      "DO_2",        "DO_3"};
  if (i < 15) return kNombres[i];
  return modelo == 'A' ? "DO_4" : modelo == 'B' ? "DI_1" : "signal15";
}

// The normal state closes each digital channel line. The table runs in the same order as
// NombreDigital, so a change of signals must touch both.
int EstadoNormal(int i) {
  static const int kEstados[] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  return kEstados[i];
}

}  // namespace

int PreparaOsciloPUQ(AjustesOsciloPUQ* equipo, double* multiplicador, std::string* texto) {
  double m = 0.0;
  std::string t;
  // Every exit goes through here, so the outputs are set on failure too: the multiplier is then 0
  // and the text holds at most the first four characters of Matricula(). Either output pointer may
  // be null.
  auto sale = [&](int codigo) {
    if (multiplicador != nullptr) *multiplicador = m;
    if (texto != nullptr) *texto = t;
    return codigo;
  };
  if (equipo == nullptr) return sale(-10);
  t = equipo->Matricula().substr(0, 4);
  float nominal = 0.0f;
  if (!equipo->ValorAjuste("IAJSNOMINAL_IABC", &nominal)) return sale(-20);
  // A rated current near zero makes the device be asked for its settings, once, and the value be
  // read again. If it is still near zero, it ends in the "unknown" case below rather than in an
  // error.
  if (std::fabs(nominal) < 0.1f) {
    if (!equipo->PideAjustes()) return sale(-25);
    if (!equipo->ValorAjuste("IAJSNOMINAL_IABC", &nominal)) return sale(-20);
  }
  // Within a tenth of the rated value: 1.05 A is the 1 A relay, 4.8 A the 5 A one.
  if (std::fabs(nominal - 1.0f) < 0.1f * 1.0f) {
    m = kMultiplicador1A;
    t += " - Self Powered Relay / 1A";
  } else if (std::fabs(nominal - 5.0f) < 0.1f * 5.0f) {
    m = kMultiplicador5A;
    t += " - Self Powered Relay / 5A";
  } else {
    // An unrecognised rating still returns 0 with the 5 A factor; only the text shows that the
    // scale was assumed.
    m = kMultiplicador5A;
    t += " - Self Powered Relay / unknown";
  }
  return sale(0);
}

// The record itself is not opened: its path only gives the name of the .hdr file. Both failures of
// the file step come back as -20.
int GeneraHDRComtradePUQ(const char* registro, std::vector<uint8_t>* hdr, const char* texto) {
  const char* falta = registro == nullptr ? "fileBinarioPUQ"
                      : hdr == nullptr    ? "buffer_HDR"
                      : texto == nullptr  ? "txtHdr"
                                          : nullptr;
  if (falta != nullptr) {
    TrazaPrintf("%s es null en %s", falta, "GeneraHDRComtradePUQ");
    return -10;
  }
  const std::string bytes = platform::Utf8ToCp1252(texto);
  return DejaFichero(ConExtension(registro, ".hdr"), bytes.data(), bytes.size(), -20, hdr);
}

// Works on octets in memory and builds the text apart, so *cfg is assigned only on success. The
// channel counts must match those given to DatComtradePUQ, because they define how a reader splits
// each data record.
int CfgComtradePUQ(const uint8_t* r, std::size_t n, int analogicos, int digitales, double multiplicador,
                   char modelo, const char* nombre, std::string* cfg) {
  if (cfg == nullptr || !ContadoresValidos(analogicos, digitales)) {
    TrazaPrintf("Argumentos no válidos en %s (%d analógicos, %d digitales)", "GeneraCFGComtradePUQ", analogicos,
                digitales);
    return -5;
  }
  if (nombre == nullptr) nombre = "";
  if (r == nullptr || n < kTamCabecera) {
    TrazaPrintf("Error leyendo cabecera de %s", nombre);
    return -30;
  }
  // The flags are cleared in a local copy, leaving the caller's record as it was. A set flag is
  // only traced; the conversion goes on.
  uint8_t cabecera[kTamCabecera];
  std::memcpy(cabecera, r, kTamCabecera);
  if (cabecera[1] & kBitInvalido) TrazaPrintf("Oscilo marcado como inválido en la cabecera (Trigger) de %s", nombre);
  if (cabecera[27] & kBitInvalido) TrazaPrintf("Oscilo marcado como inválido en la cabecera (Trip) de %s", nombre);
  if (cabecera[3] & kBitInvalido) TrazaPrintf("Corrección de fecha inválida de Trigger en la cabecera de %s", nombre);
  if (cabecera[29] & kBitInvalido) TrazaPrintf("Corrección de fecha inválida de Trip en la cabecera de %s", nombre);
  for (std::size_t i : {1, 3, 27, 29}) cabecera[i] &= static_cast<uint8_t>(~kBitInvalido);
  const unsigned muestras = Lee16(cabecera + 24);
  if (muestras > static_cast<unsigned>(kMaxMuestras)) {
    TrazaPrintf("Error en el número de muestras (%u) del oscilo de %s", muestras, nombre);
    return -35;
  }
  const double frecuencia = LeeReal(cabecera + 8);
  // Written as a negated range so that NaN, which fails every comparison, is refused too. It also
  // guarantees a nonzero divisor for the pre-trigger time below.
  if (!(frecuencia >= kMinFrecuencia && frecuencia <= kMaxFrecuencia)) {
    // The sampling rate and the first sample's time come from it: a value no
    // line has would put the first sample ages before the trigger.
    TrazaPrintf("Frecuencia de línea no válida (%f) en la cabecera de %s", frecuencia, nombre);
    return -36;
  }
  // The first primary value serves the three phases and the second serves IG, channel index 3.
  const float primarios[] = {LeeReal(cabecera + 12), LeeReal(cabecera + 16)};

  std::string s;
  auto linea = [&s](const std::string& l) {
    s += l;
    s += "\r\n";
  };
  linea(Formato("%s,%s,%s", "Station name", "PUQ", "1999"));
  linea(Formato("%d,%dA,%dD", analogicos + digitales, analogicos, digitales));
  static const char* const kIds[] = {"IA", "IB", "IC", "IG"};
  static const char* const kFases[] = {"A", "B", "C", "G"};
  for (int i = 0; i < analogicos; ++i) {
    // The S says that the multiplier yields secondary values: with the 1 A factor, a stored 1000
    // is about 1.455 A. The primary value and 1.0 form the ratio a reader uses to get primary
    // current.
    linea(Formato("%d,%s,%s,,A,%.12lf,0.0,0.0,-32767,32767,%f,1.0,S", i + 1, kIds[i], kFases[i], multiplicador,
                  static_cast<double>(primarios[i == 3 ? 1 : 0])));
  }
  for (int i = 0; i < digitales; ++i) linea(Formato("%d,%s,,,%d", i + 1, NombreDigital(i, modelo), EstadoNormal(i)));
  linea(Formato("%.3f", frecuencia));
  // One sampling rate follows, of 16 samples per line cycle: 50 Hz gives 800.0, valid up to the
  // last sample number.
  linea("1");
  linea(Formato("%.1f,%d", frecuencia * 16.0, muestras));

  const FechaPUQ disparo = LeeFecha(cabecera);
  const int previas = Lee16(cabecera + 20);
  // Pre-trigger samples to milliseconds, rounded to the nearest: 160 samples at 50 Hz are 160 /
  // 800 * 1000 = 200 ms.
  const auto ms_previos = static_cast<int64_t>(previas / (frecuencia * 16.0) * 1000.0 + 0.5);
  std::string primera;
  if (!RestaMilisegundos(disparo, ms_previos, &primera)) {
    TrazaPrintf("Fecha de Trigger inválida leída en cabecera.");
    return -40;
  }
  linea(primera);
  // This date goes out as the header has it, with no calendar check or shift, unlike the first
  // sample's date above.
  const FechaPUQ trip = LeeFecha(cabecera + 26);
  linea(TextoFecha(trip.dia, trip.mes, 2000 + trip.anio, trip.hora, trip.minuto, trip.segundo,
                   static_cast<long>(trip.milisegundo) * 1000));
  linea("BINARY");
  linea("1.0");
  *cfg = std::move(s);
  return 0;
}

// Unrolls the ring into consecutive COMTRADE records, starting at the oldest pre-trigger sample. A
// digital word is kept and repeated in the samples that follow it until the next one is read. On
// any error *dat is left unchanged.
int DatComtradePUQ(const uint8_t* r, std::size_t n, int analogicos, int digitales, const char* nombre,
                   std::vector<uint8_t>* dat) {
  if (dat == nullptr || !ContadoresValidos(analogicos, digitales)) {
    TrazaPrintf("Argumentos no válidos en %s (%d analógicos, %d digitales)", "GeneraDATComtradePUQ", analogicos,
                digitales);
    return -5;
  }
  if (nombre == nullptr) nombre = "";
  if (r == nullptr || n < kTamCabecera) {
    TrazaPrintf("Error leyendo cabecera del fichero binario del PUQ.");
    TrazaPrintf("Error yendo a localizar el primer dato en %s", nombre);
    return -20;
  }
  const int previas = Lee16(r + 20);
  const int disparo = Lee16(r + 22);
  const unsigned muestras = Lee16(r + 24);
  // The second modulo brings a negative difference back into the ring: trigger 100 with 160
  // samples before it gives -60, hence sample 1540.
  const int s = ((disparo - previas) % kMaxMuestras + kMaxMuestras) % kMaxMuestras;
  // Turns a sample index into a reading index, which also counts the digital words. Sample 1540 is
  // block 192, offset 4, so reading 192 * 9 + 5 = 1733. A sample that opens a block starts at its
  // digital word instead, so that the word is read first.
  const int primera = (s / 8) * kLecturasBloque + (s % 8 == 0 ? 0 : s % 8 + 1);
  uint16_t palabra = 0;
  // The shift is done in 32 bits, so 16 digital channels give 0xFFFF and none gives 0.
  const uint16_t mascara = static_cast<uint16_t>((1u << digitales) - 1u);
  if (s % 8 != 0) {
    // A start inside a block takes the digital word that opens the next one.
    const int siguiente = ((s / 8 + 1) * kLecturasBloque) % kLecturasAnillo;
    // After the last block the next one is the first: a start at sample 1595 gives (199 + 1) * 9 %
    // 1800 = 0.
    const std::size_t pos = PosicionLectura(siguiente);
    if (pos + 2 > n) {
      TrazaPrintf("Error yendo a localizar el primer dato en %s", nombre);
      return -20;
    }
    palabra = Lee16(r + pos) & mascara;
  }

  // Sample number and time stamp take 8 octets, and all digital channels share one word: 18 octets
  // with four analog channels and any digital ones.
  const std::size_t tam_muestra = 8 + 2 * static_cast<std::size_t>(analogicos) + (digitales > 0 ? 2 : 0);
  std::vector<uint8_t> b;
  b.reserve(tam_muestra * kMaxMuestras);
  uint32_t escritas = 0;
  auto fallo_lectura = [&](std::size_t pos) {
    // Tells a reading that starts beyond the end of the record from one that is cut short by it.
    if (pos >= n) {
      TrazaPrintf("Error de lectura al final del fichero %s (no se debía llegar!)", nombre);
    } else {
      TrazaPrintf("Error de lectura en medio del fichero %s", nombre);
    }
  };
  int lectura = primera;
  for (int vueltas = 0; vueltas < kLecturasAnillo; ++vueltas) {
    const std::size_t pos = PosicionLectura(lectura);
    if (lectura % kLecturasBloque == 0) {
      if (pos + 2 > n) {
        TrazaPrintf("Error leyendo digitales en el sample %lu - lectura %u", static_cast<unsigned long>(escritas + 1),
                    static_cast<unsigned>(lectura));
        fallo_lectura(pos);
        return -31;
      }
      palabra = Lee16(r + pos) & mascara;
    } else {
      if (pos + 8 > n) {
        TrazaPrintf("Error leyendo analógicas en el sample %lu - lectura %lu",
                    static_cast<unsigned long>(escritas + 1), static_cast<unsigned long>(lectura));
        fallo_lectura(pos);
        return -30;
      }
      // Matters when the header announces 0 samples and the walk starts inside a block: nothing is
      // written and the test below ends the loop.
      if (escritas < muestras) {
        PonDatos32(b, ++escritas);
        // All ones marks a missing time stamp in COMTRADE 1999 binary data; readers take the time
        // from the sampling rate in the .cfg file.
        PonDatos32(b, 0xFFFFFFFFu);
        for (int a = 0; a < analogicos; ++a) PonDatos16(b, Lee16(r + pos + 2 * static_cast<std::size_t>(a)));
        if (digitales > 0) PonDatos16(b, palabra);
      }
    }
    if (escritas >= muestras) {
      TrazaPrintf("Alcanzado el límite de lecturas %u en %s", muestras, nombre);
      break;
    }
    lectura = (lectura + 1) % kLecturasAnillo;
    // A full lap ends the walk even if the header announces more than the ring holds, so at most
    // 1600 samples are written. CfgComtradePUQ refuses such a count with -35.
    if (lectura == primera) {
      TrazaPrintf("Alcanzada vuelta completa de lecturas en %s", nombre);
      break;
    }
  }
  *dat = std::move(b);
  return 0;
}

int GeneraCFGComtradePUQ(const char* registro, int analogicos, int digitales, std::vector<uint8_t>* cfg,
                         double multiplicador, char modelo) {
  const char* falta = registro == nullptr ? "fileBinarioPUQ" : cfg == nullptr ? "buffer_CFG" : nullptr;
  if (falta != nullptr) {
    TrazaPrintf("%s es null en %s", falta, "GeneraCFGComtradePUQ");
    return -5;
  }
  std::vector<uint8_t> datos;
  if (!LeeRegistro(registro, &datos)) {
    TrazaPrintf("Imposible abrir %s", registro);
    return -10;
  }
  std::string texto;
  const int r =
      CfgComtradePUQ(datos.data(), datos.size(), analogicos, digitales, multiplicador, modelo, registro, &texto);
  // Codes of the in-memory step pass through unchanged, and no file is created in that case.
  if (r != 0) return r;
  return DejaFichero(ConExtension(registro, ".cfg"), texto.data(), texto.size(), -20, cfg);
}

int GeneraDATComtradePUQ(const char* registro, int analogicos, int digitales, std::vector<uint8_t>* dat) {
  const char* falta = registro == nullptr ? "fileBinarioPUQ" : dat == nullptr ? "buffer_DAT" : nullptr;
  if (falta != nullptr) {
    TrazaPrintf("%s es null en %s", falta, "GeneraDATComtradePUQ");
    return -5;
  }
  std::vector<uint8_t> datos;
  if (!LeeRegistro(registro, &datos)) {
    TrazaPrintf("Imposible abrir %s", registro);
    return -10;
  }
  std::vector<uint8_t> bytes;
  const int r = DatComtradePUQ(datos.data(), datos.size(), analogicos, digitales, registro, &bytes);
  if (r != 0) return r;
  // Here -40 means the file was not written whole. -20 can mean either a record too short to find
  // its first sample or a file that could not be created; the trace tells which.
  return DejaFichero(ConExtension(registro, ".dat"), bytes.data(), bytes.size(), -40, dat);
}
