// Feeds arbitrary bytes as the companion CID tool's CSV to a live device of
// four tables with one setting per kind the tool converts (acronyms B, E, W,
// D, F, I, H, T, IP, MAC, M, S, X, N), then writes the settings back for the
// tool. Whatever the bytes, every line is read or refused within its fields,
// the CID records hold terminated paths of at most 255 bytes, and the values
// stay within their rooms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "files/intercambio_cid.h"
#include "fuzz/fuzz_comun.h"
#include "model/ajustes_cid.h"
#include "model/cid_tk.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"

namespace {

// Sizes the value buffers of the settings, the mask in bits_valor_PC and the upper bound checked
// on datos_CID, so these stay consistent if it changes.
constexpr int32_t kTablas = 4;

// Hangs a new setting from the root group, which must already be in ld->p_grp_ajs, and gives it an
// R record with two buffers of ancho bytes per table. With ancho 4 and four tables, each buffer
// holds 16 bytes. The returned record lets the caller fill in what only that kind has, such as
// options or limits.
template <class R>
R* Ajuste(LOGICAL_DEVICE* ld, const char* acro, int32_t tipo, std::size_t ancho) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::strcpy(a->acro_aju, acro);
  std::strcpy(a->texto, acro);
  a->p_LD = ld;
  a->p_grp_aju = ld->p_grp_ajs;
  a->nivel = 2;
  a->tipo_aj = tipo;
  a->tiene_tablas = true;
  // One bit per table: with four tables, (1 << 4) - 1 gives 15, the low four bits set.
  a->bits_valor_PC = (1u << kTablas) - 1;
  AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_AJUSTE, a);
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(ancho * kTablas);
  r->p_datos_PC = NuevoRegistro<uint8_t>(ancho * kTablas);
  a->inf_adic.p = r;
  return r;
}

// Each call allocates its own array, so no two settings share one. The values are 0, 3 and 0x4010;
// the last does not fit the single byte that setting E has per table.
OPCION_ENUM* Opciones(int32_t* num) {
  *num = 3;
  auto* ops = NuevoRegistro<OPCION_ENUM>(3);
  for (int32_t i = 0; i < 3; ++i) ops[i].valor = i == 2 ? 0x4010 : 3 * i;
  return ops;
}

// The session stays the caller's: the device only keeps a pointer to it, so ses must outlive its
// use here.
LOGICAL_DEVICE* Equipo(SESION_EXT* ses) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = kTablas;
  ld->p_ses = ses;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  ld->p_grp_ajs->p_LD = ld;
  Ajuste<ADIC_BOOL>(ld, "B", DBOOL, 1);
  auto* e = Ajuste<ADIC_ENUM>(ld, "E", DBYTEENUM, 1);
  e->p_ops_enum = Opciones(&e->num_ops);
  auto* w = Ajuste<ADIC_ENUM>(ld, "W", DWORDENUM, 2);
  w->p_ops_enum = Opciones(&w->num_ops);
  auto* d = Ajuste<ADIC_ENUM>(ld, "D", DDWORDENUM, 4);
  d->p_ops_enum = Opciones(&d->num_ops);
  Ajuste<ADIC_FLOAT>(ld, "F", DFLOAT, 4)->lim = LIMITES_FLOAT{0, 100, 0.01f, 1, 2};
  Ajuste<ADIC_INT32>(ld, "I", DINT32, 4);
  Ajuste<ADIC_HHMM>(ld, "H", DHHMM00, 3);
  // The room is 128 bytes per table, while long_max admits only 16.
  Ajuste<ADIC_OS8XASCII>(ld, "T", DOS8XASCII, 128)->long_max = 16;
  Ajuste<ADIC_DIR_IP>(ld, "IP", DDIR_IP, 4);
  Ajuste<ADIC_DIR_MAC>(ld, "MAC", DDIR_MAC, 6);
  auto* m = Ajuste<ADIC_ENUM_MED>(ld, "M", DDWORDENUM_MED, 4);
  m->p_ops_enum = Opciones(&m->num_ops);
  auto* s = Ajuste<ADIC_ENUM_SEN>(ld, "S", DDWORDENUM_SEN, 4);
  s->p_ops_enum = Opciones(&s->num_ops);
  Ajuste<ADIC_BITS>(ld, "X", DBITS, 1)->num_bytes = 1;
  auto* n = NuevoRegistro<NODO_AJUSTE>();  // a type the tool cannot store
  std::strcpy(n->acro_aju, "N");
  n->p_LD = ld;
  n->p_grp_aju = ld->p_grp_ajs;
  n->nivel = 2;
  n->tipo_aj = 99;
  n->bits_valor_PC = 1;
  AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_AJUSTE, n);
  // Runs once the last setting has been added to the root group.
  IniciaListaAgrAju(ld->p_grp_ajs);

  ld->UserSD_UniversalOffset = 0x4000;
  ld->dir_com_sens = 2048;
  ld->n_rec_sens = 1;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(1);
  ld->p_rec_sens[0] = REC_SEN{3, 12, 'C', 'N', 'Z', -1, -1, "0401"};
  ld->UserSA_UniversalOffset = 0x800;
  ld->dir_com_mags = 256;

  // This action belongs to no group; the device reaches it only through p_acc_tabla_activa. Its
  // datos_CID starts at -1, the one value outside table indexes 0 to 3 that the check after
  // reading accepts.
  auto* acc = NuevoRegistro<NODO_ACCION>();
  acc->tipo_acc = A_TABLA_ACTIVA;
  auto* activa = NuevoRegistro<ADIC_ATABLAACTIVA>();
  activa->eco_rele = 1;
  activa->datos_CID = -1;
  acc->inf_adic.p_adic_ATablaActiva = activa;
  ld->p_acc_tabla_activa = acc;
  return ld;
}

// Aborts in every build, unlike assert, which NDEBUG removes, so the fuzzer sees a broken rule as
// a crash.
void Comprueba(bool condicion) {
  if (!condicion) std::abort();
}

// A null record passes, since a setting need not have received one. The search for the terminator
// is bounded by the array, so an unterminated path is caught without reading beyond it. There may
// be fewer parameters than num_parametros announces, but not more, and each holds at most 189
// bytes.
void CompruebaCid(const CID_TK* cid) {
  if (cid == nullptr) return;
  Comprueba(std::memchr(cid->PathEnCsvCID, '\0', sizeof cid->PathEnCsvCID) != nullptr);
  Comprueba(cid->func_conv >= -1 && cid->func_conv <= 8);
  Comprueba(cid->num_parametros >= 0);
  Comprueba(cid->parametros.size() <= static_cast<std::size_t>(cid->num_parametros));
  for (const std::string& p : cid->parametros) Comprueba(p.size() <= 63 * 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  SESION_INT ses_int;
  ses_int.tipo = SES_PROCOME30;
  SESION_EXT ses{};
  ses.p_ses_int = &ses_int;
  LOGICAL_DEVICE* ld = Equipo(&ses);

  // fmemopen takes a non-const buffer, so the input is copied.
  std::vector<uint8_t> copia(datos, datos + n);
  // fmemopen takes no empty buffer.
  std::FILE* fp = copia.empty() ? nullptr : ::fmemopen(copia.data(), copia.size(), "rb");
  if (fp != nullptr) {
    const int32_t lineas = LeeCSVdeCID(ld, fp);
    std::fclose(fp);
    // A counted line takes at least one byte, so 10 bytes can give at most 10 lines.
    Comprueba(lineas >= 0 && static_cast<std::size_t>(lineas) <= n);
  }
  GRUPO_AJUSTES* raiz = ld->p_grp_ajs;
  // The cast holds because Equipo adds only NODO_AJUSTE children to this group.
  for (int32_t i = 0; i < raiz->num_elems_agr_aju; ++i) {
    CompruebaCid(static_cast<NODO_AJUSTE*>(raiz->hijos[i].p)->p_cid_tk);
  }
  const ADIC_ATABLAACTIVA* activa = ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  CompruebaCid(activa->p_cid_tk);
  Comprueba(activa->datos_CID >= -1 && activa->datos_CID < kTablas);

  const std::string salida = (entorno.Carpeta() / "setara2cid.csv").string();
  // Runs for empty input too, then writing the device as Equipo built it.
  EscribeCSVparaCID(ld, salida.c_str(), true);

  // The session lives on this function's stack, so it is detached before the device is released.
  ld->p_ses = nullptr;
  LiberaLD(ld);
  entorno.Olvida();
  return 0;
}
