/*
 * Turns the event records of a device into the program's own REGSUCESOS list. PideSucesos gets the
 * octets, from the device or from the diagnostic file, and ConvierteRespuestaSucesos cuts them
 * into records of equal size. Each record goes first through a PPRi_2_PPR0 method, which lays its
 * fields out by the profile's event forms, and then through GrupoLocal, which makes one local
 * record for each bit set. A last pass, ConvierteMagnitudesSucesos, rewrites the magnitudes in
 * place. The tables in tablas_ must be loaded before, since the forms, the event numbers and the
 * magnitude conversions are all looked up there.
 */
#include "protocol/sucesos_p30.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/read_regular.h"
#include "platform/text_encoding.h"
#include "platform/own_files.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/peticion_regs.h"

using claves_p30::TPFICHEROCP127;
using claves_p30::TPFICHEROCP30;
using claves_p30::TPFICHEROPRO;

namespace {

// The diagnostic answer: its buffer, and the digits DejaSoloHex keeps, which
// bound the octets one line can give.
constexpr int64_t kTamBufferTrama = 65536;
constexpr int64_t kMaxDigitosTrama = 2047;
// Two digits make one octet, so 2047 / 2 = 1023 octets is the smaller bound here, well under the
// 65536 of the buffer.
constexpr int64_t kMaxOctetosTrama = std::min(kTamBufferTrama, kMaxDigitosTrama / 2);
constexpr std::size_t kMaxPrimeraLinea = 64;
constexpr const char* kFicheroTrama = "trama.txt";
// Read in place of an answer: no result the user names may take its name in
// the work folder.
const platform::WorkFileName kTrabajoTrama(kFicheroTrama);

// The value ObtenTablaSucesos gives every magnitude.
constexpr float kValorMagnitudTabla = 3.3F;

// A line of at most `maximo` characters, without its end; what follows it on
// the same line is left unread. False at the end of the file.
bool LeeLinea(std::FILE* f, std::size_t maximo, std::string* linea, bool* larga) {
  // An empty line gives true with an empty text; false means that not one character was left to
  // read.
  linea->clear();
  *larga = false;
  int c = std::fgetc(f);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    // Tested before the character is stored, so a text of exactly maximo characters followed by a
    // line feed is not long. The character that shows the excess is already read and is lost.
    if (linea->size() == maximo) {
      *larga = true;
      break;
    }
    if (c != '\r') linea->push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  return true;
}

// A whole decimal number of the text; false for anything else.
bool Entero(const std::string& texto, int64_t* v) {
  // Twelve characters hold at most 999,999,999,999, so strtoll cannot overflow below.
  if (texto.empty() || texto.size() > 12) return false;
  char* fin = nullptr;
  const long long n = std::strtoll(texto.c_str(), &fin, 10);
  // strtoll skips blanks before the number but not after it: " 20" is taken and "20 " is refused.
  if (fin == texto.c_str() || *fin != '\0') return false;
  *v = n;
  return true;
}

// Gives false in each case, so that the reader can trace, report and leave in one return
// statement.
bool RechazaTrama(const char* motivo) {
  TrazaPrintf("trama.txt: %s", motivo);
  ASERCION_TEXTO(false, motivo);
  return false;
}

// Reads the fields of a device record in turn, never past its end.
class LectorRegistro {
 public:
  // A null record counts as one of no octets, so a field of one octet or more cannot be taken from
  // it.
  LectorRegistro(const uint8_t* registro, int32_t tam) : registro_(registro), tam_(registro != nullptr ? tam : 0) {}
  // The next n octets; false when they reach past the record.
  bool Toma(int32_t n, const uint8_t** p) {
    // The size comes from the profile and is -1 for a type without a fixed size; taking it would
    // move the position back. On failure neither the position nor *p changes.
    if (n < 0 || pos_ + n > tam_) return false;
    *p = registro_ + pos_;
    pos_ += n;
    return true;
  }
  int32_t pos() const { return pos_; }

 private:
  const uint8_t* registro_;
  int32_t tam_;
  int32_t pos_ = 0;
};

// The field's octets into a member of `room` octets; false when they do
// not fit.
bool Copia(uint8_t* miembro, std::size_t room, const uint8_t* p, int32_t n) {
  // A field shorter than its member fills only the first octets. The callers clear the record
  // before, and its numbers are little-endian, so a 2-octet activation field gives bits 0 to 15
  // and leaves 16 to 31 at zero.
  if (n < 0 || static_cast<std::size_t>(n) > room) return false;
  if (n > 0) std::memcpy(miembro, p, static_cast<std::size_t>(n));
  return true;
}

// A magnitude field into the next entry: its number's low 16 bits and, when
// `con_valor`, its octets as the value.
bool AnadeMagnitud(MAG_PPR0* mags, int max, uint8_t* n_mags, int32_t numero, const uint8_t* p, int32_t n,
                   bool con_valor) {
  // The room is checked before the entry is addressed, and the count grows only at the end, so a
  // field that fails is not counted.
  if (*n_mags >= max) return false;
  MAG_PPR0& m = mags[*n_mags];
  Escribe16(m.num_mag, static_cast<uint16_t>(numero & 0xFFFF));
  if (con_valor) {
    if (!Copia(m.valor, sizeof m.valor, p, n)) return false;
  } else if (n > static_cast<int32_t>(sizeof m.valor)) {
    return false;
  }
  ++*n_mags;
  return true;
}

// What the three normalised forms share, for the making of local records.
struct VistaPPR0 {
  // These point into the caller's record, so a view must not outlive it.
  const uint8_t* hora;
  const uint8_t* registro;
  const uint8_t* activaciones;
  const uint8_t* desactivaciones;
  // The count comes from the record and max_mags from the size of its array; GrupoLocal compares
  // them before it reads mags.
  int n_mags;
  int max_mags;
  const MAG_PPR0* mags;
};

// Runs the seven octets of the time tag through the general remote-to-local conversion. When that
// fails the result is a default FECHA_HORA and nothing tells the caller.
FECHA_HORA HoraLocal(const uint8_t hora[TAM_HORA_PPR0]) {
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(TAM_FECHA_HORA);
  info.tamanioajusteRemoto = TAM_CP56TIME2A;
  uint8_t copia[TAM_HORA_PPR0];
  std::memcpy(copia, hora, sizeof copia);
  CDatoAjuste remoto;
  remoto.Apunta(copia, TAM_HORA_PPR0, ID_CP56TIME2A);
  remoto.valido = 1;
  CDatoAjuste local;
  FECHA_HORA f{};
  if (ConvertirRemoto2Local(&local, &remoto, info) && local.datos != nullptr) {
    // A negative size would become a huge one as size_t, so it is raised to zero first.
    LeeFechaHora(local.datos, static_cast<std::size_t>(std::max(local.tamanio, 0)), &f);
  }
  return f;
}

// Joins the two words in one numbering: 0 to 31 are activations and 32 to 63 deactivations, so 40
// is bit 8 of the deactivations. The conversion table of the profile is searched with this same
// number.
int BitSuceso(const VistaPPR0& v, int b) {
  return b < 32 ? DameBit(v.activaciones, b) : DameBit(v.desactivaciones, b - 32);
}

// Makes one local record for each bit set, all with the time, register and magnitudes of the
// device record. A record with no bit set is no failure: it gives true and an empty list.
bool GrupoLocal(const CProtocoloP30& p, const VistaPPR0& v, std::vector<REGSUCESOS>& lista, bool trazas) {
  lista.clear();
  if (v.n_mags > v.max_mags) return false;
  int n = 0;
  // The bits are counted first to size the list once. The second loop makes the same test, so k
  // stays within n as long as DameBit gives just 0 or 1.
  for (int b = 0; b < 64; ++b) n += BitSuceso(v, b);
  if (trazas) TrazaPrintf("PPR0_2_GrupoSucesosLocal A");
  lista.assign(static_cast<std::size_t>(n), REGSUCESOS{});
  if (trazas) TrazaPrintf("PPR0_2_GrupoSucesosLocal B");
  // The time is converted once for the whole group, and not at all when no bit is set.
  const FECHA_HORA fecha = n > 0 ? HoraLocal(v.hora) : FECHA_HORA{};
  const int32_t registro = Lee16(v.registro);
  std::size_t k = 0;
  for (int b = 0; b < 64; ++b) {
    if (b == 32 && trazas) TrazaPrintf("PPR0_2_GrupoSucesosLocal C");
    if (BitSuceso(v, b) == 0) continue;
    REGSUCESOS& r = lista[k++];
    int32_t num_suceso = 0;
    int32_t valor2 = 0;
    // An event missing from the table is noted as an error inside DameNumSuceso, but its record is
    // kept and the group still succeeds.
    const bool hallado = p.DameNumSuceso(registro, b, &num_suceso, &valor2);
    r.fecha = fecha;
    if (hallado && valor2 != 0) {
      r.fecha.flags |= FH_SUCESO_VALOR2;
    } else {
      // Cleared explicitly because the flags come from the converted time and could already hold
      // this bit.
      r.fecha.flags &= ~FH_SUCESO_VALOR2;
    }
    r.convertido = hallado ? 1 : 0;
    // An event that was not found keeps its raw origin: register 12 with bit 35 gives num_suc 12
    // and posic_ac_des 35, while a converted one carries its event number and -1.
    r.num_suc = hallado ? num_suceso : registro;
    r.posic_ac_des = hallado ? -1 : b;
    r.n_mags = v.n_mags;
    for (int j = 0; j < v.n_mags; ++j) {
      r.mags[j].num_mag = Lee16(v.mags[j].num_mag);
      std::memcpy(r.mags[j].valor, v.mags[j].valor, sizeof r.mags[j].valor);
    }
  }
  if (trazas) TrazaPrintf("PPR0_2_GrupoSucesosLocal D");
  return true;
}

// The fields of form `formato` read in turn into a normalised record of the
// device's own form or of the PPR0 form (the same members, laid out apart).
// The PRO form passes the null magnitude's octets over and reports a field
// kind it has no member for. False when no field is of that form or one
// does not fit; `usados` gets the octets read.
template <class PPR0>
bool LeeCamposSuceso(const std::vector<CAMPO_REGISTRO>& campos, int32_t formato, LectorRegistro& lector, bool pro,
                     PPR0* ppr0, int32_t* usados) {
  // Kept apart from cabe so that a form the profile does not define counts as a failure and not as
  // an empty record.
  bool hallado = false;
  bool cabe = true;
  for (const CAMPO_REGISTRO& c : campos) {
    // The order of the fields in the table is their order in the record; the fields of other forms
    // are mixed in the same table and take no octets.
    if (c.n_formato != formato) continue;
    hallado = true;
    const uint8_t* p = nullptr;
    // The octets are taken before the kind is looked at, so a field that is not stored still moves
    // the reader to the next one.
    if (!lector.Toma(c.tamanio, &p)) {
      cabe = false;
      break;
    }
    switch (c.campo) {
      case SUCHORA: cabe = Copia(ppr0->hora, sizeof ppr0->hora, p, c.tamanio); break;
      case SUCREGISTRO: cabe = Copia(ppr0->registro, sizeof ppr0->registro, p, c.tamanio); break;
      case SUCACTIVACIONES: cabe = Copia(ppr0->activaciones, sizeof ppr0->activaciones, p, c.tamanio); break;
      case SUCDESACTIVACIONES:
        cabe = Copia(ppr0->desactivaciones, sizeof ppr0->desactivaciones, p, c.tamanio);
        break;
      case SUCMAGNITUD:
        if (!pro || c.numero != kMagNulaUniv) {
          cabe = AnadeMagnitud(ppr0->mags, MAX_MAGS_PPR0, &ppr0->n_mags, c.numero, p, c.tamanio, true);
        }
        break;
      default:
        // SUCINFCH, SUCUNIDADES and unknown keywords (-1) end up here; outside the PRO form they
        // are passed over in silence.
        if (pro) ASERCION_TEXTO(false, "FALSE");
        break;
    }
    if (!cabe) break;
  }
  // Set on failure too: it then gives how far the reading came.
  if (usados != nullptr) *usados = lector.pos();
  return hallado && cabe;
}

}  // namespace

// The outputs are emptied first and filled only at the very end, so a failure leaves size 0 and no
// octets.
bool LeeTramaSucesos(const char* path, uint8_t* tam_registro, std::vector<uint8_t>* datos) {
  *tam_registro = 0;
  datos->clear();
  // The pointer owns the file and closes it on whichever return is taken.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(platform::OpenRegularFileForReading(path, "r"), std::fclose);
  if (f == nullptr) {
    ASERCION_TEXTO(false, "f_trama != NULL");
    return false;
  }
  std::string linea;
  bool larga = false;
  int64_t n = 0;
  int64_t s = 0;
  if (!LeeLinea(f.get(), kMaxPrimeraLinea, &linea, &larga) || larga) return RechazaTrama("n_regs,tam_reg");
  const std::size_t coma = linea.find(',');
  if (coma == std::string::npos || !Entero(linea.substr(0, coma), &n) || !Entero(linea.substr(coma + 1), &s)) {
    return RechazaTrama("n_regs,tam_reg");
  }
  // The record size travels in one octet; the records must fit what one line
  // of digits can give.
  if (n < 0 || s < 1 || s > 255) return RechazaTrama("1 <= tam_reg <= 255");
  // The division gives the most records of this size: with s = 100 it is 1023 / 100 = 10, so 11
  // records are refused.
  if (n > kMaxOctetosTrama / s) return RechazaTrama("n_regs * tam_reg <= 1023");
  const int64_t octetos = n * s;
  std::string hex;
  // With zero records no second line is needed, and the result is an empty answer that succeeds.
  if (octetos > 0) {
    // Three characters for each octet leave room for a separator between pairs, with 100 octets to
    // spare: 1023 octets allow 3369 characters. What lies beyond is not read, and larga is not
    // looked at here.
    if (!LeeLinea(f.get(), static_cast<std::size_t>((octetos + 100) * 3), &hex, &larga)) {
      return RechazaTrama("trama sin datos");
    }
  }
  std::vector<char> texto(hex.begin(), hex.end());
  // DejaSoloHex and strlen work on a C string, so the copy needs its own terminator, also when the
  // line is empty.
  texto.push_back('\0');
  DejaSoloHex(texto.data());
  // Digits in excess are ignored; only a shortage is refused, since HexABytes is asked for exactly
  // octetos octets.
  if (static_cast<int64_t>(std::strlen(texto.data())) < 2 * octetos) return RechazaTrama("faltan datos en la trama");
  std::vector<uint8_t> buffer(static_cast<std::size_t>(octetos));
  if (octetos > 0) HexABytes(texto.data(), buffer.data(), static_cast<int>(octetos));
  *tam_registro = static_cast<uint8_t>(s);
  datos->swap(buffer);
  return true;
}

// Takes the first entry that has both the register and the bit, with the bit in the 0 to 63
// numbering of BitSuceso. Both outputs may be null, and they stay untouched when nothing is found.
bool CProtocoloP30::DameNumSuceso(int32_t registro, int32_t bit, int32_t* num_suceso, int32_t* valor2) const {
  for (const CONVERSION_SUCESO& c : tablas_.conversion_sucesos.v) {
    if (c.num_reg == registro && c.bit == bit) {
      if (num_suceso != nullptr) *num_suceso = c.n_suceso;
      if (valor2 != nullptr) *valor2 = c.valor2;
      return true;
    }
  }
  // The size of the table goes with the error, which tells an empty table from one that lacks this
  // pair.
  AnotaErrorP30(ERR_CONVERSIONDESUCESONOENCONTRADA, __LINE__, registro, bit,
                static_cast<int>(tablas_.conversion_sucesos.v.size()));
  return false;
}

// The record is cleared before it is filled, since fields may be shorter than their members or
// absent from the form. There is no built-in layout here: format 0 too must be in the profile's
// table.
bool CProtocoloP30::PPRi_2_PPR0SucesoPRO(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                                         REGSUCESO_PPR0_PRO* ppr0) const {
  *ppr0 = REGSUCESO_PPR0_PRO{};
  LectorRegistro lector(registro, tam);
  return LeeCamposSuceso(tablas_.campos_sucesos.v, formato, lector, true, ppr0, usados);
}

// Format 0 has a fixed layout read here by offsets; every other format is read by the fields of
// the profile.
bool CProtocoloP30::PPRi_2_PPR0SucesoCP30(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                                          REGSUCESO_PPR0* ppr0) const {
  *ppr0 = REGSUCESO_PPR0{};
  LectorRegistro lector(registro, tam);
  if (usados != nullptr) *usados = 0;
  if (formato == 0) {
    const uint8_t* p = nullptr;
    if (!lector.Toma(TAM_CABECERA_PPR0, &p)) return false;
    // The head is 7 octets of time, 2 of register at 7, 4 of activations at 9, 4 of deactivations
    // at 13 and the count at 17, which makes 18. A record with two magnitudes takes 18 + 2 * 6 =
    // 30.
    std::memcpy(ppr0->hora, p, sizeof ppr0->hora);
    std::memcpy(ppr0->registro, p + 7, sizeof ppr0->registro);
    std::memcpy(ppr0->activaciones, p + 9, sizeof ppr0->activaciones);
    std::memcpy(ppr0->desactivaciones, p + 13, sizeof ppr0->desactivaciones);
    const uint8_t n = p[17];
    // The count is an octet of the record and can reach 255, while the array holds 16.
    if (n > MAX_MAGS_PPR0) return false;
    for (uint8_t k = 0; k < n; ++k) {
      if (!lector.Toma(TAM_MAG_PPR0, &p)) return false;
      std::memcpy(ppr0->mags[k].num_mag, p, sizeof ppr0->mags[k].num_mag);
      std::memcpy(ppr0->mags[k].valor, p + 2, sizeof ppr0->mags[k].valor);
    }
    // Set only once all the magnitudes are in, so a cut record leaves the count at zero.
    ppr0->n_mags = n;
    if (usados != nullptr) *usados = lector.pos();
    return true;
  }
  return LeeCamposSuceso(tablas_.campos_sucesos.v, formato, lector, false, ppr0, usados);
}

// Has a loop of its own because this form can end early: an infch of zero closes the record
// whatever fields the form still lists.
bool CProtocoloP30::PPRi_2_PPR0SucesoCP127(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                                           REGSUCESO_PPR0_CP127* ppr0) const {
  *ppr0 = REGSUCESO_PPR0_CP127{};
  LectorRegistro lector(registro, tam);
  bool hallado = false;
  bool cabe = true;
  for (const CAMPO_REGISTRO& c : tablas_.campos_sucesos.v) {
    if (c.n_formato != formato) continue;
    hallado = true;
    const uint8_t* p = nullptr;
    if (!lector.Toma(c.tamanio, &p)) {
      cabe = false;
      break;
    }
    bool fin = false;
    switch (c.campo) {
      case SUCHORA: cabe = Copia(ppr0->hora, sizeof ppr0->hora, p, c.tamanio); break;
      case SUCREGISTRO: cabe = Copia(ppr0->registro, sizeof ppr0->registro, p, c.tamanio); break;
      case SUCACTIVACIONES: cabe = Copia(ppr0->activaciones, sizeof ppr0->activaciones, p, c.tamanio); break;
      case SUCDESACTIVACIONES:
        cabe = Copia(ppr0->desactivaciones, sizeof ppr0->desactivaciones, p, c.tamanio);
        break;
      case SUCINFCH:
        cabe = Copia(&ppr0->infch, sizeof ppr0->infch, p, c.tamanio);
        if (cabe && ppr0->infch == 0) {
          // A record without magnitudes ends here.
          std::memset(ppr0->unidades, 0, sizeof ppr0->unidades);
          std::memset(ppr0->mags, 0, sizeof ppr0->mags);
          // Also drops magnitudes that the form may have placed before this field.
          ppr0->n_mags = 0;
          fin = true;
        }
        break;
      case SUCUNIDADES: cabe = Copia(ppr0->unidades, sizeof ppr0->unidades, p, c.tamanio); break;
      case SUCMAGNITUD:
        // The value is stored only if a nonzero infch was read before, so a form must list
        // SUCINFCH ahead of its magnitudes; otherwise they are counted with a zero value.
        cabe = AnadeMagnitud(ppr0->mags, MAX_MAGS_PPR0_CP127, &ppr0->n_mags, c.numero, p, c.tamanio,
                             ppr0->infch != 0);
        break;
      default:
        break;
    }
    if (!cabe || fin) break;
  }
  // After an early end this is less than the record size; the caller steps by the record size and
  // not by this.
  if (usados != nullptr) *usados = lector.pos();
  return hallado && cabe;
}

// The view points into the by-value parameter, which lives until GrupoLocal returns. This form
// alone asks for the step traces.
bool CProtocoloP30::PPR0_2_GrupoSucesosLocal(REGSUCESO_PPR0_PRO ppr0, std::vector<REGSUCESOS>& lista) {
  const VistaPPR0 v{ppr0.hora, ppr0.registro, ppr0.activaciones, ppr0.desactivaciones, ppr0.n_mags,
                    MAX_MAGS_PPR0, ppr0.mags};
  return GrupoLocal(*this, v, lista, true);
}

bool CProtocoloP30::PPR0_2_GrupoSucesosLocalCP127(REGSUCESO_PPR0_CP127 ppr0, std::vector<REGSUCESOS>& lista) {
  const VistaPPR0 v{ppr0.hora, ppr0.registro, ppr0.activaciones, ppr0.desactivaciones, ppr0.n_mags,
                    MAX_MAGS_PPR0_CP127, ppr0.mags};
  return GrupoLocal(*this, v, lista, false);
}

bool CProtocoloP30::PPR0_2_GrupoSucesosLocalCP30(REGSUCESO_PPR0 ppr0, std::vector<REGSUCESOS>& lista) {
  const VistaPPR0 v{ppr0.hora, ppr0.registro, ppr0.activaciones, ppr0.desactivaciones, ppr0.n_mags,
                    MAX_MAGS_PPR0, ppr0.mags};
  return GrupoLocal(*this, v, lista, false);
}

// Works in place and stops at the first failure, leaving the entries before it already converted.
// Running it twice over one list would renumber magnitudes that are already local.
bool CProtocoloP30::ConvierteMagnitudesSucesos(std::vector<REGSUCESOS>& lista) {
  if (m_handle_LD == nullptr) {
    // The local numbering is the device model's: nothing can be converted.
    ASERCION_TEXTO(false, "m_handle_LD != NULL");
    AnotaErrorP30(ERR_MAGNITUDES_SUCESOS, __LINE__);
    return false;
  }
  const NUMERACION_P30 numeracion = NumeracionP30(*this);
  DEF_AJUSTE info_numero;
  info_numero.IDTipoDatoLocal = ID_UI16;
  info_numero.IDTipoDatoRemoto = ID_UI16;
  info_numero.tamanioajusteLocal = 2;
  info_numero.tamanioajusteRemoto = 2;
  info_numero.TipoConversion = CONVERSIONMAGNITUD;
  for (REGSUCESOS& r : lista) {
    // The count is clamped because it indexes the fixed array of the record.
    const int n = std::clamp(r.n_mags, 0, MAX_MAGS_REGSUCESOS);
    for (int k = 0; k < n; ++k) {
      MAG_REGSUCESOS& m = r.mags[k];
      const MAGNITUD_NO_ESTANDAR* d = nullptr;
      // The search uses the device's number, so the value has to be converted before the number is
      // replaced further down. The first entry with that number wins.
      for (const MAGNITUD_NO_ESTANDAR& e : tablas_.magnitudes.v) {
        if (e.n_magnitud == m.num_mag) {
          d = &e;
          break;
        }
      }
      if (d != nullptr) {
        DEF_AJUSTE info;
        info.IDTipoDatoLocal = d->IDTipoDatoLocal;
        info.IDTipoDatoRemoto = d->IDTipoDatoRemoto;
        info.tamanioajusteLocal = d->tamanioLocal;
        info.tamanioajusteRemoto = d->tamanioRemoto;
        info.TipoConversion = d->TipoConversion;
        static_assert(sizeof info.Parametros == sizeof d->texto);
        std::memcpy(info.Parametros, d->texto, sizeof info.Parametros);
        info.Parametros[sizeof info.Parametros - 1] = '\0';
        const int32_t valor_max = static_cast<int32_t>(sizeof m.valor);
        // Refuses sizes that do not fit the value field, and -1, the size of a type without a
        // fixed length.
        bool ok = d->tamanioRemoto >= 0 && d->tamanioRemoto <= valor_max && d->tamanioLocal >= 0 &&
                  d->tamanioLocal <= valor_max;
        uint8_t remoto_octetos[sizeof m.valor] = {};
        // The device octets are moved aside because the same field is cleared and then receives
        // the result.
        if (ok) std::memcpy(remoto_octetos, m.valor, static_cast<std::size_t>(d->tamanioRemoto));
        std::memset(m.valor, 0, sizeof m.valor);
        if (ok) {
          CDatoAjuste remoto;
          remoto.Apunta(remoto_octetos, d->tamanioRemoto, d->IDTipoDatoRemoto);
          remoto.valido = 1;
          CDatoAjuste local;
          // CONV_NULL changes only the data type; the other conversions also need the parameters
          // and the signal and magnitude numbering.
          ok = d->TipoConversion == CONV_NULL ? ConvertirRemoto2Local(&local, &remoto, info)
                                              : fcnConversionRemoto2Local(info, &local, &remoto, numeracion);
          if (ok && local.datos != nullptr) {
            // Bounded by what the conversion gave, by the declared size and by the field; a
            // shorter result leaves zeros behind it.
            const int32_t n_local = std::min({local.tamanio, d->tamanioLocal, valor_max});
            if (n_local > 0) std::memcpy(m.valor, local.datos, static_cast<std::size_t>(n_local));
          }
        }
        if (!ok) {
          AnotaErrorP30(ERR_MAGNITUD_NO_ESTANDAR, __LINE__, m.num_mag, d->IDTipoDatoLocal, d->IDTipoDatoRemoto);
          return false;
        }
      }
      uint8_t numero[2];
      Escribe16(numero, static_cast<uint16_t>(m.num_mag & 0xFFFF));
      CDatoAjuste remoto;
      remoto.Apunta(numero, 2, ID_UI16);
      remoto.valido = 1;
      CDatoAjuste local;
      if (!fcnConversionRemoto2Local(info_numero, &local, &remoto, numeracion) || local.datos == nullptr ||
          local.tamanio < 2) {
        AnotaErrorP30(ERR_MAGNITUDES_SUCESOS, __LINE__, m.num_mag, ID_UI16, ID_UI16);
        return false;
      }
      // Only the low 16 bits are replaced: 0x00010005 whose number maps to 0x0012 becomes
      // 0x00010012.
      m.num_mag = static_cast<int32_t>((static_cast<uint32_t>(m.num_mag) & 0xFFFF0000u) | Lee16(local.datos));
    }
  }
  return true;
}

// Appends to lista what can be read and goes on after a bad record, so false can come with a list
// that is not empty.
bool CProtocoloP30::ConvierteRespuestaSucesos(int32_t tipo, int32_t formato, int32_t tam,
                                              const std::vector<uint8_t>& datos, std::vector<REGSUCESOS>& lista) {
  bool correcto = true;
  std::vector<REGSUCESOS> grupo;
  std::size_t pos = 0;
  // With 50 octets and records of 20, two records are converted and the 10 left over end the walk
  // with an error. A size of zero must end it as well, or pos would never advance.
  while (pos < datos.size()) {
    // An answer that is not a run of whole records cannot be walked: its
    // rest is one record that cannot be read.
    if (tam <= 0 || datos.size() - pos < static_cast<std::size_t>(tam)) {
      AnotaErrorP30(ERR_SUCESOS_PPRi_PPR0, __LINE__, 0, formato);
      return false;
    }
    const uint8_t* registro = datos.data() + pos;
    int32_t usados = 0;
    bool ok = false;
    // A kind that is none of the three leaves ok false, so each of its records is noted as an
    // error.
    switch (tipo) {
      case TPFICHEROPRO: {
        REGSUCESO_PPR0_PRO ppr0;
        ok = PPRi_2_PPR0SucesoPRO(registro, tam, formato, &usados, &ppr0);
        if (ok) {
          TrazaPrintf("AJUSTE_FICHEROPRO");
          ok = PPR0_2_GrupoSucesosLocal(ppr0, grupo);
          TrazaPrintf("AJUSTE_FICHEROPRO B");
          TrazaPrintf("AJUSTE_FICHEROPRO C");
        }
        break;
      }
      case TPFICHEROCP127: {
        REGSUCESO_PPR0_CP127 ppr0;
        ok = PPRi_2_PPR0SucesoCP127(registro, tam, formato, &usados, &ppr0) &&
             PPR0_2_GrupoSucesosLocalCP127(ppr0, grupo);
        break;
      }
      case TPFICHEROCP30: {
        REGSUCESO_PPR0 ppr0;
        ok = PPRi_2_PPR0SucesoCP30(registro, tam, formato, &usados, &ppr0) && PPR0_2_GrupoSucesosLocalCP30(ppr0, grupo);
        break;
      }
      default:
        break;
    }
    if (ok) {
      // GrupoLocal empties grupo for each record, so one group is not added twice.
      lista.insert(lista.end(), grupo.begin(), grupo.end());
    } else {
      AnotaErrorP30(ERR_SUCESOS_PPRi_PPR0, __LINE__, 0, formato);
      correcto = false;
    }
    // Steps by the record size even after a failure, which keeps the next record aligned.
    pos += static_cast<std::size_t>(tam);
  }
  return correcto;
}

// The array given in registros is made with new[] and belongs to the caller, also when the result
// is false, since part of an answer may have been converted. With no events both outputs are left
// untouched, so the caller must set them beforehand.
bool CProtocoloP30::PideSucesos(const char* nombre, uint8_t /*dir*/, const PETICION_REGS& peticion,
                                REGSUCESOS** registros, int32_t* n_registros) {
  TrazaPrintf("CProtocoloP30::PideSucesos()");
  DEF_AJUSTE info;
  uint8_t codigo = 0;
  uint8_t desde[TAM_CP56TIME2A];
  uint8_t hasta[TAM_CP56TIME2A];
  if (!PreparaPeticionRegs(*this, nombre, peticion, ERR_PETICIONSUCESOSINCOMPATIBLE, __LINE__, &info, &codigo, desde,
                           hasta)) {
    return false;
  }

  // Stays 0 in the diagnostic replay, which is what selects format 0 there.
  uint8_t formato = 0;
  uint8_t tam = 0;
  std::vector<uint8_t> datos;
  bool pedidos = true;  // false: a failed read that gives the part of an answer that came
  if (TeclasEspeciales()) {
    // The diagnostic replay: a file of format-0 records instead of the
    // device's answer.
    TrazaPrintf("PideSucesos: trama.txt");
    if (!LeeTramaSucesos(kFicheroTrama, &tam, &datos)) {
      AnotaErrorP30(ERR_PETICIONSUCESOS, __LINE__);
      return false;
    }
  } else {
    int time_out = 0;
    if (!PideSucesosCP30_A072(p_sesion_, p_par_eq_, codigo, info.inf_peticion, desde, hasta, &formato, &tam, &datos,
                              &time_out)) {
      if (time_out == 1) {
        AnotaErrorP30(ERR_NOCONEXION, __LINE__);
      } else {
        AnotaErrorP30(ERR_PETICIONSUCESOS, __LINE__, 0, time_out);
      }
      // Octets that came before the failure are still converted, but the final result will be
      // false.
      if (datos.empty()) return false;
      pedidos = false;
    }
  }

  std::vector<REGSUCESOS> lista;
  bool correcto = ConvierteRespuestaSucesos(info.TipoAjuste, formato, tam, datos, lista);
  // The TIPO_SEF and TIPO_XUM devices skip the pass and keep the magnitudes as received. Without a
  // device model the pass is still called, and it reports the lack and gives false.
  const bool pasada = m_handle_LD == nullptr ||
                      (m_handle_LD->tipo_equipo != TIPO_SEF && m_handle_LD->tipo_equipo != TIPO_XUM);
  if (pasada && !lista.empty() && !ConvierteMagnitudesSucesos(lista)) correcto = false;
  if (!lista.empty()) {
    if (n_registros != nullptr) *n_registros = static_cast<int32_t>(lista.size());
    if (registros != nullptr) {
      *registros = new REGSUCESOS[lista.size()];
      std::copy(lista.begin(), lista.end(), *registros);
    }
  }
  return correcto && pedidos;
}

// Makes one sample record for each entry of the event conversion table without asking the device,
// all with the same fixed date and the same magnitudes.
bool CProtocoloP30::ObtenTablaSucesos(const char* nombre, uint8_t /*dir*/, const PETICION_REGS& /*peticion*/,
                                      REGSUCESOS** registros, int32_t* n_registros) {
  DEF_AJUSTE info;
  const bool hallado = GetAjusteInfo(nombre, &info, __FILE__, __LINE__);
  // An unknown name is reported, yet the table is still built, only without magnitudes.
  if (!hallado) ASERCION_TEXTO(false, "FALSE");
  std::vector<MAG_REGSUCESOS> mags;
  if (hallado && info.TipoAjuste == TPFICHEROPRO) {
    uint32_t bits;
    // Takes the bit pattern of the float, 0x40533333 for 3.3, so that Escribe32 can store it like
    // any other 32-bit number.
    std::memcpy(&bits, &kValorMagnitudTabla, sizeof bits);
    for (const CAMPO_REGISTRO& c : tablas_.campos_sucesos.v) {
      if (c.campo != SUCMAGNITUD || c.numero == kMagNulaUniv) continue;
      // Checked before adding, because the whole list is later copied into the fixed array of each
      // record.
      if (mags.size() == MAX_MAGS_REGSUCESOS) {
        // A record holds no more: none can be made.
        AnotaErrorP30(ERR_SUCESOS_PPRi_PPR0, __LINE__, 0, c.n_formato);
        return false;
      }
      MAG_REGSUCESOS m{};
      m.num_mag = c.numero & 0xFFFF;
      Escribe32(m.valor, bits);
      mags.push_back(m);
    }
  }
  const std::vector<CONVERSION_SUCESO>& tabla = tablas_.conversion_sucesos.v;
  // An empty table succeeds and leaves both outputs untouched.
  if (tabla.empty()) return true;
  auto* lista = new REGSUCESOS[tabla.size()]();
  for (std::size_t i = 0; i < tabla.size(); ++i) {
    REGSUCESOS& r = lista[i];
    r.fecha = FECHA_HORA{2005, 5, 5, 5, 5, 5, 0, 54, 0, 1};
    r.convertido = 1;
    // Here the bit is kept although the record is marked as converted, unlike in GrupoLocal, which
    // gives -1 for those.
    r.posic_ac_des = tabla[i].bit;
    r.num_suc = tabla[i].n_suceso;
    r.n_mags = static_cast<int32_t>(mags.size());
    std::copy(mags.begin(), mags.end(), r.mags);
  }
  if (n_registros != nullptr) *n_registros = static_cast<int32_t>(tabla.size());
  if (registros != nullptr) {
    *registros = lista;
  } else {
    // A caller that passes no array still gets the count; the list is then freed here.
    delete[] lista;
  }
  return true;
}

// Builds the whole listing in memory and writes it once, so that line ends and character set are
// converted in a single place.
void CProtocoloP30::VuelcaSucesos(std::FILE* fichero) const {
  if (fichero == nullptr) {
    ASERCION_TEXTO(false, "fichero != NULL");
    return;
  }
  if (m_handle_LD == nullptr) {
    // The event texts are the device model's.
    ASERCION_TEXTO(false, "m_handle_LD != NULL");
    return;
  }
  std::string texto =
      "\tSUCESOS\n\t=======\n\nNº DE SUCESO\tNº DE REGISTRO\tNº DE BIT\tTEXTO\t\n"
      "************\t**************\t*********\t*****\t\n";
  for (const CONVERSION_SUCESO& c : tablas_.conversion_sucesos.v) {
    texto += Formato("%d\t%d\t%d\t", c.n_suceso, c.num_reg, c.bit);
    texto += DameTextoSucesoLD(m_handle_LD, c.n_suceso);
    texto += "\t\n";
  }
  texto += "\n\n";
  // A Windows text file: Windows-1252, CR LF.
  std::string crlf;
  crlf.reserve(texto.size() + texto.size() / 8);
  // The carriage returns are added here, so on Windows the file must be open in binary mode; text
  // mode would add a second one to each line.
  for (char c : texto) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string salida = platform::Utf8ToCp1252(crlf);
  // A short write is only traced, as the method has no result to give it back.
  if (std::fwrite(salida.data(), 1, salida.size(), fichero) != salida.size()) {
    TrazaPrintf("VuelcaSucesos: escritura incompleta");
  }
}
