// XUM-kind records to COMTRADE 1991 ASCII.
//
// The record: flags of the differential groups (16 bits), the mask of the
// recorded features (32 bits), the line frequency (16 bits), the start and
// trigger times (21 characters each), device octets, the format code at 62,
// and from 68 the format's header and the samples, all least significant
// octet first. A sample holds the analog values (phase A of every feature,
// then B, C and, with four values a feature, N), the differential and the
// restraint values of each group (32 bits, more significant half first) and
// the digital words.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "platform/replace_destination.h"

namespace {

// Turns one record held in memory into the two texts of a COMTRADE pair. LeeCabecera fills reg_,
// Disposicion derives from it and from the model data the channel lists and the sample size,
// PrimeraPasada finds the limits of the channels, and Cfg and Dat then write the texts; each step
// relies on the ones before it. The order of the values inside a sample is coded in PrimeraPasada,
// Cfg and Dat alike, and its size in Disposicion, so a change of layout has to be made in all of
// them. The neutro flag selects how many phases, groups and ratios are expected and whether
// multipliers are worked out in single or double precision. ConvierteFichero wraps the conversion
// with the reading and writing of files.
constexpr std::size_t kCabeceraComun = 68;
constexpr std::size_t kPosFrecuencia = 6;
constexpr std::size_t kPosInicio = 8;
constexpr std::size_t kPosDisparo = 29;
constexpr std::size_t kLargoHora = 21;
// The two times end at 8 + 21 = 29 and 29 + 21 = 50; octets 50 to 61 and 64 to 67 are not read
// here.
constexpr std::size_t kPosFormato = 62;
// Samples of the formats that do not carry their count.
constexpr uint32_t kMuestrasTipo3 = 1975;
constexpr uint32_t kMuestras27030Neutro = 1241;
// With neutro false, features 1 to 28 are currents and 29 to 32 voltages.
constexpr int kFeaturesCorrienteTipo3 = 28;
// Current counts per ampere by rated current.
constexpr int kBase1A = 460;
constexpr int kBase5A = 115;
// 1/75, as the kind-3 devices' own single-precision value and in double.
constexpr float kFactorTensionSimple = 0.013333333656191826f;
constexpr double kFactorTensionDoble = 0.013333333333333334;

// The underlying type matches the 16-bit field read from the record, so the field can be compared
// with these directly. A code that is not listed is still converted, as a record without a header
// of its own.
enum CodigoFormato : uint16_t {
  F15555 = 15555,
  F27030 = 27030,
  F38595 = 38595,
  F14700 = 14700,
  F25545 = 25545,
};

// Where a record's parts lie and what its header says.
struct Registro {
  uint16_t banderas = 0;
  uint32_t mascara = 0;
  uint16_t frecuencia = 0;
  std::string inicio;
  std::string disparo;
  uint16_t formato = 0;
  bool con_relaciones = false;  // CT and VT1-VT4
  uint16_t ct = 0;
  uint16_t vt[4] = {};
  // Ratios in use in r: 0, 28 or 32, so the array holds the largest case.
  int n_r = 0;
  uint16_t r[32] = {};
  // Offset of the first sample from the start of the record; it moves on from 68 when the format
  // has a header.
  std::size_t primera = kCabeceraComun;
  uint32_t muestras = 0;
};

// A channel of the analog part: a feature's value of one phase.
struct Analogico {
  int feature;  // 1 to 32
  int fase;     // 0 A, 1 B, 2 C, 3 N
};

// Indexed by Analogico::fase, like the next two tables, so a further phase would need an entry in
// each of the three.
const char* const kClavesCorriente[] = {TEXTO_DATOS("MsgIXUM_A_R"), TEXTO_DATOS("MsgIXUM_B_S"),
                                        TEXTO_DATOS("MsgIXUM_C_T"), TEXTO_DATOS("MsgIXUM_N_G")};
const char* const kClavesTension[] = {TEXTO_DATOS("MsgAjsCanalVA"), TEXTO_DATOS("MsgAjsCanalVB"),
                                      TEXTO_DATOS("MsgAjsCanalVC"), TEXTO_DATOS("MsgAjsCanalVN")};
const char* const kClavesFase[] = {TEXTO_DATOS("MsgLetraFaseA"), TEXTO_DATOS("MsgLetraFaseB"),
                                   TEXTO_DATOS("MsgLetraFaseC"), TEXTO_DATOS("MsgLetraFaseN")};
// Built with the group number as the key's argument.
const char* const kClavesDiferencial[] = {TEXTO_DATOS("MsgIDIF_A_B{}"), TEXTO_DATOS("MsgIDIF_B_B{}"),
                                          TEXTO_DATOS("MsgIDIF_C_B{}")};
const char* const kClavesFrenado[] = {TEXTO_DATOS("MsgIFREN_A_B{}"), TEXTO_DATOS("MsgIFREN_B_B{}"),
                                      TEXTO_DATOS("MsgIFREN_C_B{}")};

std::string Traducido(const char* clave) {
  return TraduceDato(clave);
}

std::string TraducidoCon(const char* clave, int argumento) {
  // The argument follows the key after a bar: group 2 with "MsgIDIF_A_B{}" asks for
  // "MsgIDIF_A_B{}|2".
  const std::string con = Formato("%s|%d", clave, argumento);
  return TraduceDato(con.c_str());
}

// A time text of the record: its 21 octets up to the first zero.
std::string HoraRegistro(const uint8_t* p) {
  // A text without a zero gives its full 21 characters. The caller must have checked that the 21
  // octets exist.
  std::size_t n = 0;
  while (n < kLargoHora && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// A 32-bit value kept with its 16-bit halves swapped.
uint32_t Lee32Cruzado(const uint8_t* p) {
  // Octets 01 00 02 00 read as the halves 1 and 2 and give 0x00010002, 65538. The cast comes
  // before the shift because a 16-bit value would be promoted to a signed int, and a half of
  // 0x8000 or more would then reach its sign bit.
  return (static_cast<uint32_t>(Lee16(p)) << 16) | Lee16(p + 2);
}

// "%*d" into the text, without going through printf for every value of a
// large record.
void AnadeEntero(std::string& s, int64_t v, int ancho) {
  // The longest 64-bit value takes 20 characters, so the conversion cannot run out of room and its
  // error code is not looked at. The width only pads: a longer number is written whole.
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  const int n = static_cast<int>(r.ptr - b);
  if (n < ancho) s.append(static_cast<std::size_t>(ancho - n), ' ');
  s.append(b, r.ptr);
}

class ConversorXUM {
 public:
  // Neither the record nor ms is copied, so both must outlive the converter.
  ConversorXUM(const uint8_t* datos, std::size_t n, const INFO_MS& ms, char codigo, bool neutro)
      : d_(datos), n_(n), ms_(ms), neutro_(neutro), modelo_{ms.mod, ms.smod, ms.feat} {
    switch (codigo) {
      case '1': base_ = kBase1A; break;
      case '2':
      case '3':
      case '5': base_ = kBase5A; break;
      default:
        // No base is known for other codes: the 5 A one is taken.
        ASERCION_TEXTO(false, "FALSE");
        base_ = kBase5A;
        break;
    }
  }

  // Serves for one call per object: Disposicion appends to the channel lists, and a second call
  // would list the channels twice. The output is not touched when the header or the layout is
  // refused.
  bool Convierte(PAR_COMTRADE* salida) {
    if (!LeeCabecera() || !Disposicion()) return false;
    PrimeraPasada();
    salida->cfg = Cfg();
    salida->dat = Dat();
    return true;
  }

 private:
  // Reads the fixed part and then, in this order, the parts the format may add: the five ratios of
  // CT and VT (10 octets), the sample count (2) and the ratios per feature (2 each).
  bool LeeCabecera() {
    if (d_ == nullptr || n_ < kCabeceraComun) {
      TrazaPrintf("Registro XUM de %zu octetos: no llega a su cabecera", n_);
      ASERCION_TEXTO(false, "n_read == 1");
      return false;
    }
    reg_.banderas = Lee16(d_);
    reg_.mascara = Lee32(d_ + 2);
    reg_.frecuencia = Lee16(d_ + kPosFrecuencia);
    reg_.inicio = HoraRegistro(d_ + kPosInicio);
    reg_.disparo = HoraRegistro(d_ + kPosDisparo);
    reg_.formato = Lee16(d_ + kPosFormato);
    if (reg_.frecuencia == 0) {
      // The sample period is derived from it.
      TrazaPrintf("Registro XUM con frecuencia de línea 0");
      ASERCION_TEXTO(false, "frecuencia != 0");
      return false;
    }

    // Says whether the header carries the sample count; without it the count is a constant or, for
    // one format, worked out in Disposicion.
    bool con_cuenta = false;
    switch (reg_.formato) {
      case F27030: reg_.con_relaciones = true; break;
      case F38595: reg_.con_relaciones = con_cuenta = true; break;
      case F14700:
      case F25545:
        // These two formats have their longer header read only with neutro; otherwise the samples
        // are taken to begin at 68.
        if (neutro_) {
          reg_.con_relaciones = con_cuenta = true;
          reg_.n_r = reg_.formato == F14700 ? 28 : 32;
        }
        break;
      default: break;
    }
    std::size_t p = kCabeceraComun;
    // For 14700 with neutro this is 10 + 2 + 2 * 28 = 68, so the samples begin at 136; for 27030
    // it is 10 and they begin at 78.
    const std::size_t largo = (reg_.con_relaciones ? 10u : 0u) + (con_cuenta ? 2u : 0u) + 2u * reg_.n_r;
    // The subtraction cannot wrap, since at least 68 octets were required above.
    if (n_ - p < largo) {
      TrazaPrintf("Registro XUM de %zu octetos: no llega al final de la cabecera del formato %u", n_,
                  reg_.formato);
      ASERCION_TEXTO(false, "n_read == 1");
      return false;
    }
    if (reg_.con_relaciones) {
      reg_.ct = Lee16(d_ + p);
      for (int i = 0; i < 4; ++i) reg_.vt[i] = Lee16(d_ + p + 2 + 2 * i);
      p += 10;
    }
    if (con_cuenta) {
      reg_.muestras = Lee16(d_ + p);
      p += 2;
    }
    for (int i = 0; i < reg_.n_r; ++i) reg_.r[i] = Lee16(d_ + p + 2 * i);
    p += 2 * static_cast<std::size_t>(reg_.n_r);
    reg_.primera = p;

    if (!reg_.con_relaciones && !con_cuenta) {
      // No header to read: the format is 15555 or unknown.
      ASERCION_TEXTO(false, "FALSE");
    }
    // For 15555 with neutro this count is provisional: Disposicion replaces it.
    if (!con_cuenta) reg_.muestras = reg_.formato == F27030 && neutro_ ? kMuestras27030Neutro : kMuestrasTipo3;
    return true;
  }

  // The channels the flags and the mask name, the sample's size, and the
  // samples' place in the record.
  bool Disposicion() {
    // Bit k - 1 stands for feature k: a mask of 0x10000001 gives features 1 and 29.
    for (int k = 1; k <= 32; ++k) {
      if ((reg_.mascara >> (k - 1)) & 1u) features_.push_back(k);
    }
    const int fases = neutro_ ? TamMuestraPorFeat(ms_.feat) : 3;
    // The phase is the outer loop because the sample is laid out that way: features 1 and 29 give
    // 1A, 29A, 1B, 29B, 1C, 29C. Swapping the loops would attach readings to the wrong channels.
    for (int f = 0; f < fases; ++f) {
      for (int k : features_) analogicos_.push_back({k, f});
    }
    // The flags have 16 bits, so a larger param1 is cut to 16, and a negative one gives no groups.
    const int bits_grupos = neutro_ ? std::clamp(ms_.param1, 0, 16) : 4;
    for (int g = 1; g <= bits_grupos; ++g) {
      if ((reg_.banderas >> (g - 1)) & 1u) grupos_.push_back(g);
    }
    palabras_ = std::max(ms_.param4, 0);
    // Bounded by the digital table as well as by the words of the sample, so that the loop below
    // does not index past tam_tabla_digs.
    const int32_t posiciones = std::min(palabras_ * 16, std::max(ms_.tam_tabla_digs, 0));
    InfoMsNumDigsReal(&modelo_);
    for (int32_t i = 0; i < posiciones; ++i) {
      const DIGITAL_MS& dg = ms_.digitales[i];
      // A position with number 0 gets no channel, though its bit still takes up room in the
      // sample. The position is kept instead of the number because Dat needs it to find the bit
      // and Cfg to find the name.
      if (dg.num_dig != 0) digitales_.push_back(i);
    }
    // Each group has three differential and three restraint values of 4 octets. With 2 features, 3
    // phases, 1 group and 2 digital words: 12 + 24 + 4 = 40 octets.
    tam_muestra_ = analogicos_.size() * 2 + grupos_.size() * 6 * 4 + static_cast<std::size_t>(palabras_) * 2;

    const std::size_t resto = n_ - reg_.primera;
    if (reg_.formato == F15555 && neutro_) {
      // The format carries no count: the samples fill the record.
      reg_.muestras = tam_muestra_ == 0 ? 0 : static_cast<uint32_t>(std::min<std::size_t>(resto / tam_muestra_, UINT32_MAX));
    }
    // Taken in 64 bits, since a 32-bit product could wrap and pass the comparison below. That
    // comparison is what lets the later passes read samples without checking bounds again.
    const uint64_t ocupado = static_cast<uint64_t>(reg_.muestras) * tam_muestra_;
    if (ocupado > resto) {
      TrazaPrintf("Registro XUM de %zu octetos: %u muestras de %zu octetos desde %zu no caben", n_, reg_.muestras,
                  tam_muestra_, reg_.primera);
      ASERCION_TEXTO(false, "tot_osc == tot_seek");
      return false;
    }
    // Octets after the last sample are left unread.
    ASERCION_TEXTO(ocupado == resto, "tot_osc == tot_seek");
    return true;
  }

  void PrimeraPasada() {
    // The limits start crossed, so that a first reading between them sets both: after a single
    // -100, minimum and maximum are both -100.
    minimos_.assign(analogicos_.size(), 32700);
    maximos_.assign(analogicos_.size(), -32700);
    // The 32-bit values are unsigned, so only their maximum is sought and Cfg writes 0 as their
    // minimum.
    maximos_32_.assign(grupos_.size() * 6, 0);
    for (uint32_t m = 0; m < reg_.muestras; ++m) {
      // The start is worked out anew for each sample, which steps over the digital words this pass
      // does not read.
      const uint8_t* p = d_ + reg_.primera + static_cast<std::size_t>(m) * tam_muestra_;
      for (std::size_t i = 0; i < analogicos_.size(); ++i, p += 2) {
        // The cast brings back the sign: 0xFF9C becomes -100.
        const int v = static_cast<int16_t>(Lee16(p));
        minimos_[i] = std::min(minimos_[i], v);
        maximos_[i] = std::max(maximos_[i], v);
      }
      for (std::size_t i = 0; i < maximos_32_.size(); ++i, p += 4) {
        maximos_32_[i] = std::max(maximos_32_[i], Lee32Cruzado(p));
      }
    }
  }

  bool EsCorriente(int k) const {
    // With neutro, num_digitales is used as the number of the last current feature.
    return k <= (neutro_ ? ms_.num_digitales : kFeaturesCorrienteTipo3);
  }

  // What one count is worth, with the transformer ratio applied when the record carries one. On
  // the 5 A base with a ct of 100, a current count is worth 100 / 115, about 0.8696.
  double Multiplicador(int k) const {
    const bool con_vt = k >= 29 && k <= 32;
    if (EsCorriente(k)) {
      if (!neutro_) {
        // Single precision on purpose of the result: the .cfg prints ten decimals, so working in
        // double would change the digits written.
        const float uno = 1.0f / static_cast<float>(base_);
        return reg_.con_relaciones ? uno * static_cast<float>(reg_.ct) : uno;
      }
      const double uno = 1.0 / base_;
      if (reg_.n_r > 0) {
        if (k - 1 < reg_.n_r) return uno * reg_.r[k - 1];
        // A current feature beyond the format's ratios.
        ASERCION_TEXTO(false, "k <= num_relaciones");
        return uno;
      }
      // Without ratios per feature, the one ct applies to every current feature.
      return reg_.con_relaciones ? uno * reg_.ct : uno;
    }
    if (!neutro_) {
      const bool con = reg_.con_relaciones && (reg_.formato == F27030 || reg_.formato == F38595) && con_vt;
      return con ? kFactorTensionSimple * static_cast<float>(reg_.vt[k - 29]) : kFactorTensionSimple;
    }
    const bool con = con_vt && (reg_.formato == F14700 || reg_.formato == F27030 || reg_.formato == F38595);
    // Features 29 to 32 take vt[0] to vt[3]; con_vt keeps the index within the array.
    return con ? kFactorTensionDoble * reg_.vt[k - 29] : kFactorTensionDoble;
  }

  // No transformer ratio enters here: differential and restraint counts are scaled by the
  // rated-current base alone.
  double MultiplicadorDiferencial() const {
    return neutro_ ? 1.0 / base_ : static_cast<double>(1.0f / static_cast<float>(base_));
  }

  void LineaCfg(std::string& cfg, const std::string& linea) const {
    // Passed through "%s" because a translated name may hold a percent sign.
    if (neutro_) TrazaPrintf("%s", linea.c_str());
    cfg += linea;
    cfg += "\r\n";
  }

  // Channel lines must follow the order of the columns Dat writes: 16-bit analogs, differentials,
  // restraints, digitals. Needs the limits from PrimeraPasada.
  std::string Cfg() const {
    const int n_digitales = static_cast<int>(digitales_.size());
    // maximos_32_ has one entry for each 32-bit channel, six a group, and so also serves as their
    // count.
    const int n_analogicos = static_cast<int>(analogicos_.size() + maximos_32_.size());
    std::string cfg;
    LineaCfg(cfg, "Oscilos VANTOR,XUM 1991");
    LineaCfg(cfg, Formato("%d,%dA,%dD", n_analogicos + n_digitales, n_analogicos, n_digitales));

    const std::string intensidad = Traducido(TEXTO_DATOS("MsgP_Intensidad"));
    const std::string amperios = Traducido(TEXTO_DATOS("Msg_AMPERIOS"));
    const std::string tension = Traducido(TEXTO_DATOS("MsgP_Tension"));
    const std::string voltios = Traducido(TEXTO_DATOS("Msg_VOLTIOS"));
    int numero = 0;
    for (std::size_t i = 0; i < analogicos_.size(); ++i) {
      const Analogico& c = analogicos_[i];
      const bool corriente = EsCorriente(c.feature);
      const std::string id =
          Formato("%s %d", Traducido(corriente ? kClavesCorriente[c.fase] : kClavesTension[c.fase]).c_str(),
                  c.feature);
      LineaCfg(cfg, Formato("%3d,%s,%s,%s,%s,%0.10e,0,0,%d,%d", ++numero, id.c_str(),
                            Traducido(kClavesFase[c.fase]).c_str(), (corriente ? intensidad : tension).c_str(),
                            (corriente ? amperios : voltios).c_str(), Multiplicador(c.feature), minimos_[i],
                            maximos_[i]));
    }
    // Runs in sample order across both tables: with groups 1 and 3, entries 0 to 5 are their
    // differentials and 6 to 11 their restraints.
    std::size_t i32 = 0;
    for (const char* const* claves : {kClavesDiferencial, kClavesFrenado}) {
      for (int g : grupos_) {
        for (int f = 0; f < 3; ++f, ++i32) {
          LineaCfg(cfg, Formato("%3d,%s,%s,%s,%s,%0.10e,0,0,0,%lu", ++numero, TraducidoCon(claves[f], g).c_str(),
                                Traducido(kClavesFase[f]).c_str(), intensidad.c_str(), amperios.c_str(),
                                MultiplicadorDiferencial(), static_cast<unsigned long>(maximos_32_[i32])));
        }
      }
    }
    for (int32_t pos : digitales_) {
      const DIGITAL_MS& dg = ms_.digitales[pos];
      // Digital lines carry the number from the model's table, not a running one as the analog
      // lines do.
      LineaCfg(cfg, Formato("%3d,%s,0", dg.num_dig, TraduceDato(dg.nombre)));
    }
    LineaCfg(cfg, Formato("%d", reg_.frecuencia));
    LineaCfg(cfg, "1");
    // 48 samples a cycle: 50 Hz gives a rate of 2400. Dat derives its sample period from the same
    // product.
    LineaCfg(cfg, Formato("%d,%u", reg_.frecuencia * 48, reg_.muestras));
    LineaCfg(cfg, Formato("%s000", reg_.inicio.c_str()));
    LineaCfg(cfg, Formato("%s000", reg_.disparo.c_str()));
    cfg += "ASCII";
    // The text is built in UTF-8 and converted once, at the end, translated names included.
    return platform::Utf8ToCp1252(cfg);
  }

  std::string Dat() const {
    // In microseconds: 50 Hz gives about 416.67, so the first three samples are stamped 0, 416 and
    // 833, the fraction being dropped.
    const float periodo = 1000000.0f / static_cast<float>(reg_.frecuencia * 48);
    std::string dat;
    // An estimate from the usual widths, a comma and six places for an analog value, a comma and a
    // digit for a digital one. Wider values just make the string grow.
    dat.reserve(static_cast<std::size_t>(reg_.muestras) *
                (14 + 7 * analogicos_.size() + 7 * maximos_32_.size() + 2 * digitales_.size() + 2));
    for (uint32_t m = 0; m < reg_.muestras; ++m) {
      const uint8_t* p = d_ + reg_.primera + static_cast<std::size_t>(m) * tam_muestra_;
      AnadeEntero(dat, static_cast<int64_t>(m) + 1, 4);
      dat += ',';
      AnadeEntero(dat, static_cast<uint32_t>(static_cast<float>(m) * periodo), 8);
      for (std::size_t i = 0; i < analogicos_.size(); ++i, p += 2) {
        dat += ',';
        AnadeEntero(dat, static_cast<int16_t>(Lee16(p)), 6);
      }
      for (std::size_t i = 0; i < maximos_32_.size(); ++i, p += 4) {
        dat += ',';
        // Goes through as a 64-bit number, so values from 2^31 up are not printed as negative.
        AnadeEntero(dat, Lee32Cruzado(p), 6);
      }
      // The two loops above have left p at the digital words, and pos counts bits from there.
      for (int32_t pos : digitales_) dat += LeeBit(p, pos) != 0 ? ",1" : ",0";
      dat += "\r\n";
    }
    return dat;
  }

  const uint8_t* d_;
  std::size_t n_;
  const INFO_MS& ms_;
  bool neutro_;
  MODELO_OSC modelo_;
  int base_ = kBase5A;
  Registro reg_;
  std::vector<int> features_;
  std::vector<Analogico> analogicos_;
  // Group numbers from 1, as they appear in the channel names.
  std::vector<int> grupos_;
  int palabras_ = 0;
  std::vector<int32_t> digitales_;
  std::size_t tam_muestra_ = 0;
  std::vector<int> minimos_;
  std::vector<int> maximos_;
  std::vector<uint32_t> maximos_32_;
};

// Appends to datos, and returns false both when the file cannot be opened and when a read fails
// midway. An empty file is read without error and is refused later for its length.
bool LeeRegistro(const char* path, std::vector<uint8_t>* datos) {
  std::FILE* fp = platform::OpenRegularFileForReading(path, "rb");
  if (fp == nullptr) return false;
  uint8_t bloque[65536];
  std::size_t leidos = 0;
  while ((leidos = std::fread(bloque, 1, sizeof bloque, fp)) > 0) datos->insert(datos->end(), bloque, bloque + leidos);
  const bool bien = std::ferror(fp) == 0;
  std::fclose(fp);
  return bien;
}

bool EscribeFichero(const std::string& path, const std::string& bytes) { return platform::ReplaceWholeFile(path, bytes); }

std::string ConExtension(const char* path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

int ConvierteFichero(const char* path, INFO_MS* ms, char codigo, bool neutro) {
  if (path == nullptr || ms == nullptr) {
    ASERCION_TEXTO(false, "path != NULL && MS != NULL");
    return 0;
  }
  std::vector<uint8_t> registro;
  if (!LeeRegistro(path, &registro)) {
    TrazaPrintf("Imposible abrir %s", path);
    return 0;
  }
  PAR_COMTRADE par;
  // The conversion is finished in memory before any file is touched, so a refused record leaves an
  // earlier pair as it was.
  if (!ConvierteRegistroXUM(registro.data(), registro.size(), *ms, codigo, neutro, &par)) return 0;
  const std::string cfg = ConExtension(path, ".cfg");
  const std::string dat = ConExtension(path, ".dat");
  // If the first file fails the second is not tried. Either failure removes both names, so that a
  // .cfg is not left beside a .dat of another conversion.
  if (!EscribeFichero(cfg, par.cfg) || !EscribeFichero(dat, par.dat)) {
    TrazaPrintf("Imposible escribir %s o %s", cfg.c_str(), dat.c_str());
    std::remove(cfg.c_str());
    std::remove(dat.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

bool ConvierteRegistroXUM(const uint8_t* registro, std::size_t n, const INFO_MS& ms, char codigo_nominal,
                          bool neutro, PAR_COMTRADE* salida) {
  if (salida == nullptr) return false;
  *salida = {};
  ConversorXUM conversor(registro, n, ms, codigo_nominal, neutro);
  // Converted into a local pair and moved out on success; on failure the caller's pair stays
  // empty, as it was cleared above.
  PAR_COMTRADE par;
  if (!conversor.Convierte(&par)) return false;
  *salida = std::move(par);
  return true;
}

int ConvierteOsciloXUMAComtrade(const char* path, INFO_MS* ms, char codigo_nominal) {
  return ConvierteFichero(path, ms, codigo_nominal, false);
}

int ConvierteOsciloXUMAComtradeNeutro(const char* path, INFO_MS* ms, char codigo_nominal) {
  return ConvierteFichero(path, ms, codigo_nominal, true);
}
