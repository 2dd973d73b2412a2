// The ".osc" record file: a 29-octet header (the text "OSC" behind its
// length, a factor, NOC, the number of digital channels, NOE, the sample
// interval, the frequency, NOC again), the digital tags (four octets each:
// the initial state of every digital channel, then the changes up to four
// zero octets), and per analog channel a 43-octet header and NOE samples.
// Numbers go most significant octet first.

#include "protocol/conversor_osc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

namespace {

constexpr const char* kFicheroOsc = "prueba.osc";
constexpr const char* kFicheroCfg = "prueba2.cfg";
constexpr const char* kFicheroDat = "prueba2.dat";
// The record's conversion, in the work folder.
const platform::WorkFileName kTrabajoCfg(kFicheroCfg);
const platform::WorkFileName kTrabajoDat(kFicheroDat);

constexpr std::size_t kTamCabecera = 29;
constexpr std::size_t kTamMarca = 4;
constexpr std::size_t kTamCabeceraCanal = 43;
constexpr int kRevision = 1999;
// A digital channel is a signal named by its INF, one octet.
constexpr int kMaxDigitales = 256;
// The analog range the samples are requantised to.
constexpr double kEscala = 8192.0;

uint16_t Lee16BE(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Lee32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

double LeeRealBE(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

struct Marca {
  uint16_t tap;
  uint8_t inf;
  uint8_t dpi;
};

Marca LeeMarca(const uint8_t* p) {
  return {Lee16BE(p), p[2], p[3]};
}

struct CanalOsc {
  char fase;  // the second character of its name
  std::vector<int> d;
  // Sample x reads a x + b. Kept and written in double: a channel whose
  // offset is large beside its step (16-bit samples rescaled to 13 bits)
  // needs more digits than a float holds to read back within half a step.
  double a = 0.0;
  double b = 0.0;
  int minimo = 0;
  int maximo = 0;
  // The record's own ratio, primary over secondary (RPV, RSV): the values
  // a x + b are primary values, since v carries RPV / RSV.
  double primario = 1.0;
  double secundario = 1.0;
};

// A text of the device model, in the file's Windows-1252.
std::string Windows(const char* texto, std::size_t tam) {
  return platform::Utf8ToCp1252(std::string_view(texto, strnlen(texto, tam)));
}

// Fails the conversion with the reason traced and reported.
bool Rechaza(const char* expresion, const std::string& motivo) {
  TrazaPrintf("prueba.osc: %s", motivo.c_str());
  ASERCION_TEXTO(false, expresion);
  return false;
}

// The logical elements of the device's first DSDSLEDS setting; null (told)
// when the settings are not built or there is none.
const ADIC_SDSLEDS* ElementosDigitales(const LOGICAL_DEVICE* p_LD) {
  const GRUPO_AJUSTES* grp = p_LD->p_grp_ajs;
  if (grp == nullptr || !grp->grupo_inicializado) {
    MensajeBox("%s", Traduce("!No Inicializado!!"));
    return nullptr;
  }
  for (int32_t i = 0; i < grp->lista.num_elems; ++i) {
    const ELEM_AGR e = ObtenElemAgrAju(grp, i);
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    const auto* aj = static_cast<const NODO_AJUSTE*>(e.p);
    if (aj->tipo_aj != DSDSLEDS) continue;
    const ADIC_SDSLEDS* adic = aj->inf_adic.p_adic_SdsLeds;
    if (adic != nullptr && adic->sds_elems_log != nullptr) return adic;
    break;
  }
  ASERCION_TEXTO(false, "p_ajuste != NULL && sds_elems_log != NULL");
  return nullptr;
}

void TrazaMuestras(const uint8_t* p, std::size_t octetos) {
  if (!TrazaActiva()) return;
  TrazaPrintf("{Datos canal");
  std::string linea;
  for (std::size_t i = 0; i < octetos; ++i) {
    linea += Formato("%05d", p[i]);
    if (i % 32 == 31 || i + 1 == octetos) {
      TrazaPrintf("%s", linea.c_str());
      linea.clear();
    }
  }
  TrazaPrintf("}Datos canal");
}

}  // namespace

bool ConvierteDatosOscAComtrade(const uint8_t* osc, std::size_t n, const LOGICAL_DEVICE* p_LD,
                                const char* hora_disparo, const char* hora_inicio, PAR_COMTRADE* salida) {
  if (salida == nullptr) return false;
  *salida = {};
  if (osc == nullptr) n = 0;
  if (n < kTamCabecera) {
    if (n >= 7 && !(osc[4] == 'O' && osc[5] == 'S' && osc[6] == 'C')) return false;
    return Rechaza("n == 1", Formato("cabecera cortada en %zu octetos", n));
  }
  if (osc[4] != 'O' || osc[5] != 'S' || osc[6] != 'C') return false;
  if (p_LD == nullptr) return Rechaza("p_LD != NULL", "sin equipo");
  const int noc = Lee16BE(osc + 15);
  const int n_digitales = Lee16BE(osc + 17);
  const int noe = Lee16BE(osc + 19);
  const int intervalo = Lee16BE(osc + 21);
  if (intervalo == 0) return Rechaza("intervalo != 0", "intervalo de muestreo 0");
  if (n_digitales > kMaxDigitales) {
    // Each sample line holds every digital state: a count no device sends
    // would make the data file grow without bound.
    return Rechaza("n_digitales <= 256", Formato("%d canales digitales", n_digitales));
  }

  // Tags: the initial state of each digital channel, then the changes.
  std::size_t p = kTamCabecera;
  if (n - p < static_cast<std::size_t>(n_digitales) * kTamMarca) {
    return Rechaza("n == 1", Formato("%d marcas iniciales no caben en %zu octetos", n_digitales, n));
  }
  std::vector<Marca> iniciales;
  for (int i = 0; i < n_digitales; ++i, p += kTamMarca) iniciales.push_back(LeeMarca(osc + p));
  std::vector<Marca> cambios;
  if (n_digitales != 0) {
    for (;;) {
      if (n - p < kTamMarca) return Rechaza("n == 1", "marcas sin su final");
      const Marca m = LeeMarca(osc + p);
      p += kTamMarca;
      if (m.tap == 0 && m.inf == 0 && m.dpi == 0) break;
      cambios.push_back(m);
    }
  }

  // Channels: every header and sample must be there before anything is kept.
  const std::size_t tam_canal = kTamCabeceraCanal + 2 * static_cast<std::size_t>(noe);
  if ((n - p) / tam_canal < static_cast<std::size_t>(noc)) {
    return Rechaza("n == 1", Formato("%d canales de %d muestras no caben en %zu octetos", noc, noe, n));
  }
  std::vector<const CANAL_OSCILO*> recibidos;
  const int32_t n_canales = std::clamp(p_LD->num_canales_oscilos, 0, static_cast<int32_t>(std::size(p_LD->canales_oscilos)));
  for (int32_t i = 0; i < n_canales; ++i) {
    if (p_LD->canales_oscilos[i].recibido != 0) recibidos.push_back(&p_LD->canales_oscilos[i]);
  }
  if (recibidos.size() < static_cast<std::size_t>(noc)) {
    return Rechaza("canal != NULL", Formato("%d canales y el equipo recibió %zu", noc, recibidos.size()));
  }

  std::vector<CanalOsc> canales(static_cast<std::size_t>(noc));
  for (CanalOsc& c : canales) {
    const uint8_t* h = osc + p;
    if (Lee32BE(h) != 4 || Lee32BE(h + 8) != 3) {
      // The fields below lie where a 4-character name and a 3-character unit put them.
      return Rechaza("n == 1", "cabecera de canal sin nombre de 4 caracteres y unidad de 3");
    }
    c.fase = static_cast<char>(h[5]);
    c.primario = LeeRealBE(h + 15);
    c.secundario = LeeRealBE(h + 23);
    const double rfa = LeeRealBE(h + 31);
    if (!std::isfinite(c.primario) || !std::isfinite(c.secundario)) {
      // They are written as the channel's ratio, which must be a number.
      return Rechaza("rsv * rfa != 0",
                     Formato("factores del canal sin valor: RPV %g, RSV %g, RFA %g", c.primario, c.secundario, rfa));
    }
    const uint8_t* s = h + kTamCabeceraCanal;
    TrazaMuestras(s, 2 * static_cast<std::size_t>(noe));
    std::vector<double> v(static_cast<std::size_t>(noe));
    for (int k = 0; k < noe; ++k) {
      const auto bruto = static_cast<int16_t>(Lee16BE(s + 2 * k));
      const double valor = static_cast<double>(bruto) * c.primario / (c.secundario * rfa);
      // A value no 32-bit reader can hold is no value.
      if (!std::isfinite(valor) || std::fabs(valor) > std::numeric_limits<float>::max()) {
        return Rechaza("rsv * rfa != 0",
                       Formato("factores del canal sin valor: RPV %g, RSV %g, RFA %g", c.primario, c.secundario, rfa));
      }
      v[static_cast<std::size_t>(k)] = valor;
    }
    p += tam_canal;
    if (noe == 0) continue;
    const auto [q, g] = std::minmax_element(v.begin(), v.end());
    const double minimo = *q;
    const double maximo = *g;
    c.a = (maximo - minimo) / kEscala;
    c.b = minimo;
    c.d.resize(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) {
      const double r = (v[k] - minimo) * kEscala / (maximo - minimo);
      c.d[k] = maximo == minimo ? 0 : static_cast<int>(r + 0.5);
    }
    const auto [dq, dg] = std::minmax_element(c.d.begin(), c.d.end());
    c.minimo = *dq;
    c.maximo = *dg;
  }

  // The digital channels: their signal and their name.
  std::vector<std::string> nombres;
  if (n_digitales > 0) {
    const ADIC_SDSLEDS* elementos = ElementosDigitales(p_LD);
    for (const Marca& m : iniciales) {
      std::string texto;
      if (elementos != nullptr) {
        DameTextoOpcion(texto, elementos->sds_elems_log, elementos->num_sds_elems_log, m.inf);
      } else {
        texto = Formato("INF %d", m.inf);
      }
      nombres.push_back(platform::Utf8ToCp1252(texto));
    }
  }

  const int tasa = static_cast<int>(1000000.0 / intervalo + 0.5);
  const int frecuencia = static_cast<int>(1000000.0 / (intervalo * 12.0) + 0.5);
  std::string cfg;
  cfg += Formato("%s, %d, %d\r\n", kFicheroCfg, noc, kRevision);
  cfg += Formato("%d, %dA, %dD\r\n", noc + n_digitales, noc, n_digitales);
  for (int i = 0; i < noc; ++i) {
    const CANAL_OSCILO* e = recibidos[static_cast<std::size_t>(i)];
    const CanalOsc& c = canales[static_cast<std::size_t>(i)];
    cfg += Formato("%d,", i + 1);
    cfg += Windows(e->acro, sizeof e->acro);
    cfg += ',';
    cfg += c.fase;
    cfg += ", ,";
    cfg += Windows(e->texto, sizeof e->texto);
    // a and b to the last digit of their double.
    cfg += Formato(",%.17g,%.17g,0,%d,%d,%.9g,%.9g,P\r\n", c.a, c.b, c.minimo, c.maximo, c.primario, c.secundario);
  }
  for (int i = 0; i < n_digitales; ++i) {
    cfg += Formato("%d,", i + 1);
    cfg += nombres[static_cast<std::size_t>(i)];
    // No phase and no circuit component for a digital signal.
    cfg += Formato(",,,%d\r\n", iniciales[static_cast<std::size_t>(i)].dpi - 1);
  }
  cfg += Formato("%d\r\n1\r\n%d,%d\r\n", frecuencia, tasa, noe);
  cfg += platform::Utf8ToCp1252(hora_inicio != nullptr ? hora_inicio : "");
  cfg += "\r\n";
  cfg += platform::Utf8ToCp1252(hora_disparo != nullptr ? hora_disparo : "");
  // The data file type, then the time stamps' multiplier: they are whole
  // microseconds.
  cfg += "\r\nASCII\r\n1\r\n";

  // Each change applies at its own sample to every channel of its signal, in
  // the order the file gives; one naming no channel is skipped.
  std::stable_sort(cambios.begin(), cambios.end(), [](const Marca& x, const Marca& y) { return x.tap < y.tap; });
  std::vector<int> estados;
  for (const Marca& m : iniciales) estados.push_back(m.dpi - 1);
  std::size_t siguiente = 0;
  std::string dat;
  dat.reserve(static_cast<std::size_t>(noe) * (16 + 6 * canales.size() + 3 * estados.size()));
  for (int l = 1; l <= noe; ++l) {
    dat += Formato("%d,%ld", l, static_cast<long>(l - 1) * intervalo);
    for (const CanalOsc& c : canales) {
      dat += ',';
      dat += std::to_string(c.d[static_cast<std::size_t>(l - 1)]);
    }
    for (; siguiente < cambios.size() && cambios[siguiente].tap <= l; ++siguiente) {
      for (std::size_t j = 0; j < iniciales.size(); ++j) {
        if (iniciales[j].inf == cambios[siguiente].inf) estados[j] = cambios[siguiente].dpi - 1;
      }
    }
    for (int e : estados) {
      dat += ',';
      dat += std::to_string(e);
    }
    dat += "\r\n";
  }
  TrazaPrintf("sale de conversor, línea=%d", noe);
  salida->cfg = std::move(cfg);
  salida->dat = std::move(dat);
  return true;
}

bool ConvierteOscAComtrade(const char* hora_disparo, const char* hora_inicio, const LOGICAL_DEVICE* p_LD) {
  const TarsyCfg* configuracion = ObtenTarsyCfg();
  const std::filesystem::path carpeta = configuracion != nullptr ? configuracion->GetPathTmp() : "";
  const std::string path_osc = (carpeta / kFicheroOsc).string();
  std::FILE* fp = platform::OpenRegularFileForReading(path_osc.c_str(), "rb");
  if (fp == nullptr) {
    MensajeBox("%s", Traduce("Fichero .osc no se puede abrir"));
    return false;
  }
  std::vector<uint8_t> osc;
  uint8_t bloque[65536];
  std::size_t leidos = 0;
  while ((leidos = std::fread(bloque, 1, sizeof bloque, fp)) > 0) osc.insert(osc.end(), bloque, bloque + leidos);
  const bool leido = std::ferror(fp) == 0;
  if (std::fclose(fp) != 0) MensajeBox("%s", Traduce("El fichero origen no se cerro correctamente"));
  TrazaPrintf("p_f_osc, tamanio=%ld", static_cast<long>(osc.size()));
  if (!leido) {
    MensajeBox("%s", Traduce("Fichero .osc no se puede abrir"));
    return false;
  }

  PAR_COMTRADE par;
  if (!ConvierteDatosOscAComtrade(osc.data(), osc.size(), p_LD, hora_disparo, hora_inicio, &par)) return false;

  // Each file takes its new copy whole or keeps the old one.
  const std::string path_cfg = (carpeta / kFicheroCfg).string();
  if (!platform::ReplaceWholeFile(path_cfg, par.cfg)) {
    MensajeBox("%s", Traduce("Fichero .cfg no se puede abrir"));
    return false;
  }
  const std::string path_dat = (carpeta / kFicheroDat).string();
  if (!platform::ReplaceWholeFile(path_dat, par.dat)) {
    MensajeBox("%s", Traduce("Fichero .dat no se puede cerrar correctamente"));
    return false;
  }
  return true;
}
