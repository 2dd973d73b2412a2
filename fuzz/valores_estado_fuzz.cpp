// Feeds arbitrary device answers to the stores of status values, transformation
// ratios and action echoes of a device that has one element of every status
// type and one action of every type. Each answer is: what it is (one byte:
// status value, ratio, echo; bit 7 clear marks it not received), the acronym
// (one byte, an index into the acronyms below), its size (one byte) and that
// many bytes. Whatever they are, the stores must refuse or store, never
// overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/estados_acciones.h"
#include "model/logical_device.h"
#include "model/valores_estado.h"
#include "platform/ui_host.h"

namespace {

// Appends v low byte first, whatever the host's byte order: 0x3f800000 goes in as 00 00 80 3F.
void Anade32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The + 1 copies the closing NUL too, so texts of different lengths can follow one another in a
// block: "Off" takes four bytes.
void AnadeTexto(std::vector<uint8_t>& b, const char* t) {
  b.insert(b.end(), t, t + std::strlen(t) + 1);
}

// One status element or one action to build: its acronym, its type and the packed bytes handed to
// the model's own block reader. The bytes may be empty, as for BIT, FECHA and MAX.
struct Elemento {
  const char* acro;
  int32_t tipo;
  std::vector<uint8_t> bloque;
};

// Packs by hand the extra block of each status type, fields back to back with no padding. The
// order and width of the fields must follow what LeeInfoAdicEstado reads for that type; enumerado,
// for instance, is two 32-bit numbers and "Off", 12 bytes.
std::vector<Elemento> Estados() {
  std::vector<uint8_t> dos_enteros;
  Anade32(dos_enteros, 0x3f800000);
  Anade32(dos_enteros, 2);
  std::vector<uint8_t> enumerado;
  Anade32(enumerado, 1);
  Anade32(enumerado, 0);
  AnadeTexto(enumerado, "Off");
  std::vector<uint8_t> re_im;
  // These two names are also in kAcronimos, so an answer can carry a name found inside FASOR's
  // block as well as FASOR itself.
  AnadeTexto(re_im, "REF");
  AnadeTexto(re_im, "FASOR_RE");
  AnadeTexto(re_im, "FASOR_IM");
  Anade32(re_im, 1);
  std::vector<uint8_t> ang;
  AnadeTexto(ang, "REF");
  Anade32(ang, 1);
  std::vector<uint8_t> rts;
  Anade32(rts, 0x3f800000);
  Anade32(rts, 0);
  Anade32(rts, 0);
  Anade32(rts, 1);
  std::vector<uint8_t> fe;
  Anade32(fe, 0x3f800000);
  AnadeTexto(fe, "SEL");
  Anade32(fe, 1);
  Anade32(fe, 1);
  AnadeTexto(fe, "F");
  Anade32(fe, 1);
  return {
      {"BMP", EBIT_BMP, dos_enteros},        {"F", EFLOAT, dos_enteros},         {"BIT", EBIT_TEXTO, {}},
      {"FECHA", EFECHA_HORA, {}},            {"MAX", EFECHA_HORA_MAXIM, {}},    {"ANG", EFLOAT_ANG360, dos_enteros},
      {"ENT", EENTERO, dos_enteros},         {"ENUM", EENTERO_ENUM_TEXTO, enumerado},
      {"FASOR", EFLOAT_ANG_RE_IM, re_im},    {"AA", EFLOAT_ANG_ANG, ang},       {"RTS", EFLOAT_FAC_RTS, rts},
      {"FE", EFLOAT_FAC_ENUM, fe},
  };
}

std::vector<Elemento> Acciones() {
  // Start shared by every action block but mando's: three texts, the first being the E_ name that
  // kAcronimos repeats, then a 32-bit zero.
  auto cabecera = [](const char* acro) {
    std::vector<uint8_t> b;
    AnadeTexto(b, acro);
    AnadeTexto(b, "texto");
    AnadeTexto(b, "");
    Anade32(b, 0);
    return b;
  };
  std::vector<uint8_t> bit = cabecera("E_BIT");
  AnadeTexto(bit, "1");
  AnadeTexto(bit, "0");
  std::vector<uint8_t> cero = cabecera("E_CERO");
  AnadeTexto(cero, "0");
  std::vector<uint8_t> mando;
  // Must match the acronym of the record Equipo puts in p_rec_mandos.
  AnadeTexto(mando, "INT");
  Anade32(mando, 1);
  AnadeTexto(mando, "ABRIR");
  AnadeTexto(mando, "Abrir");
  Anade32(mando, 1);
  return {
      {"BIT", A_BIT_ECO, bit},
      {"CERO", A_CONT_CERO_ECO, cero},
      {"TABLA", A_TABLA_ACTIVA, cabecera("E_TABLA")},
      {"HORA", A_SINCRONIZA, cabecera("E_HORA")},
      {"M52", A_MANDO_LOGICO, mando},
  };
}

// Mixes element acronyms, names held inside blocks, the options of the INT record and NADA, which
// nothing in the device bears. Adding or moving an entry changes what existing corpus inputs mean,
// since they choose by index.
const char* const kAcronimos[] = {"BMP", "F",     "BIT",    "FECHA",   "MAX",    "ANG",    "ENT",
                                  "ENUM", "FASOR_RE", "FASOR_IM", "FASOR", "AA", "RTS", "FE",
                                  "E_BIT", "E_CERO", "E_TABLA", "E_HORA", "ABIERTO", "CERRADO", "NADA"};
constexpr std::size_t kNumAcronimos = sizeof kAcronimos / sizeof kAcronimos[0];

// Builds the device through the same block readers a real description would use, and gives it to
// the caller, who releases it with LiberaLD.
LOGICAL_DEVICE* Equipo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->p_grp_est = NuevoRegistro<GRUPO_ESTADO>();
  // The status elements hang one level below the root, so a store that starts from the root has to
  // go down into a subgroup to find them.
  auto* sub = NuevoRegistro<GRUPO_ESTADO>();
  sub->p_padre = ld->p_grp_est;
  AnadeHijoAgr(&ld->p_grp_est->hijos, &ld->p_grp_est->num_elems_agr_est, D_GRUPO_ESTADO, sub);
  for (const auto& e : Estados()) {
    auto* n = NuevoRegistro<NODO_ESTADO>();
    std::strcpy(n->acro_est, e.acro);
    n->p_LD = ld;
    n->tipo_est = e.tipo;
    LeeInfoAdicEstado(e.tipo, e.bloque.data(), static_cast<int32_t>(e.bloque.size()), &n->inf_adic);
    AnadeHijoAgr(&sub->hijos, &sub->num_elems_agr_est, D_ESTADO, n);
  }
  // Filled before the actions are read, because LeeInfoAdicAccion receives ld and M52's block
  // names this record.
  ld->n_rec_mandos = 1;
  ld->p_rec_mandos = NuevoRegistro<REC_MANDO>();
  std::strcpy(ld->p_rec_mandos[0].acro, "INT");
  ld->p_rec_mandos[0].num_opciones = 2;
  std::strcpy(ld->p_rec_mandos[0].opciones[0], "ABIERTO");
  std::strcpy(ld->p_rec_mandos[0].opciones[1], "CERRADO");
  ld->p_grp_acs = NuevoRegistro<GRUPO_ACCIONES>();
  for (const auto& a : Acciones()) {
    auto* n = NuevoRegistro<NODO_ACCION>();
    std::strcpy(n->acro_acc, a.acro);
    n->p_LD = ld;
    n->tipo_acc = a.tipo;
    LeeInfoAdicAccion(a.tipo, a.bloque.data(), static_cast<int32_t>(a.bloque.size()), &n->inf_adic, ld);
    AnadeHijoAgr(&ld->p_grp_acs->hijos, &ld->p_grp_acs->num_elems_agr_acs, D_ACCION, n);
  }
  return ld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;

  // A new device for each input, so a crash depends on that input alone and not on values stored
  // by earlier ones.
  LOGICAL_DEVICE* ld = Equipo();
  std::size_t i = 0;
  // i never passes n, so the unsigned subtraction cannot wrap; fewer than three bytes left cannot
  // hold an answer's head.
  while (n - i >= 3) {
    const uint8_t que = datos[i];
    // The remainder keeps any byte within the 21 entries: 20 gives NADA and 21 gives BMP again.
    const char* acro = kAcronimos[datos[i + 1] % kNumAcronimos];
    const std::size_t tam = datos[i + 2];
    i += 3;
    // A size larger than what is left ends the run; the answers before it have already been
    // stored.
    if (tam > n - i) break;
    // Each answer's bytes in a buffer of exactly their size.
    std::vector<uint8_t> valor(datos + i, datos + i + tam);
    // An answer of size 0 reaches the stores as a null pointer with length 0.
    const uint8_t* p = valor.empty() ? nullptr : valor.data();
    const bool recibido = (que & 0x80) != 0;
    const auto t = static_cast<int32_t>(tam);
    // Bit 7 counts in the remainder as well: 0x00 is a status value not received, but 0x80 is 128,
    // remainder 2, a received echo. A received status value is 0x81 and a received ratio 0x82.
    switch (que % 3) {
      case 0:
        AlmacenaValorRecibidoEstado(ld->p_grp_est, recibido, t, acro, p);
        break;
      case 1:
        AlmacenaValorFloatEstado(ld->p_grp_est, recibido, t, acro, p);
        break;
      default:
        AlmacenaEcoAccion(ld->p_grp_acs, recibido, t, acro, p);
        break;
    }
    i += tam;
  }
  LiberaLD(ld);
  host.Clear();
  return 0;
}
