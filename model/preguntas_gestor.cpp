#include "model/preguntas_gestor.h"

#include <initializer_list>

namespace {

// Writes just the terminator, so a caller that reads its buffer after an unanswered question finds
// "" and not leftovers. The size test matters: with tam 0 even that single byte would fall outside
// the buffer.
void SinTexto(char* texto, std::size_t tam) {
  if (texto != nullptr && tam > 0) texto[0] = '\0';
}

// Serves every int32_t question with this parameter list where 0 means nothing: levels,
// attributes, counts and codes. Function pointer types must match exactly, so the unused
// parameters have to stay in the signature.
int32_t SinEntero(const char*, const char*, SESION_INT*) {
  return 0;
}
void SinTextoElemento(char* texto, std::size_t tam, const char*, const char*, SESION_INT*) {
  SinTexto(texto, tam);
}
void SinTextoBit(int, char* texto, std::size_t tam, const char*, const char*, SESION_INT*) {
  SinTexto(texto, tam);
}
bool SinTablas(const char*, const char*, SESION_INT*) {
  return false;
}
// Leaves the array untouched and reports 0 entries written, so the caller must go by the returned
// number and not by what the array holds.
int32_t SinAcronimos(char (*)[96], int32_t, const char*, const char*, SESION_INT*) {
  return 0;
}
void SinAviso(const char*, int32_t, const char*, SESION_INT*) {}
// Clears the size as well as returning null, so a caller that looks at either one sees that there
// is no block and has nothing to free.
uint8_t* SinBloque(int32_t* tam, const char*, const char*, SESION_INT*) {
  if (tam != nullptr) *tam = 0;
  return nullptr;
}

// ---- the build of a device model
int32_t SinEnteroEquipo(const char*, SESION_INT*) {
  return 0;
}
bool SinMarca(const char*, SESION_INT*) {
  return false;
}
void SinRegistros(bool* con, char* texto, std::size_t tam, const char*, SESION_INT*) {
  if (con != nullptr) *con = false;
  SinTexto(texto, tam);
}
// Both signs of a missing tree agree: the result is false and the acronym is empty.
bool SinRaiz(char* acro, std::size_t tam, const char*, SESION_INT*) {
  SinTexto(acro, tam);
  return false;
}
// Has the same signature as SinEntero but cannot be replaced by it: "no such element" is -1 here,
// and a 0 would read as a node kind.
int32_t SinTipo(const char*, const char*, SESION_INT*) {
  return -1;
}
// Pairs with SinEntero in the child-count slots: a loop over 0 children never touches the null
// list.
char* SinHijos(const char*, const char*, SESION_INT*) {
  return nullptr;
}
void SinTextosGrupo(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char*, const char*,
                    SESION_INT*) {
  SinTexto(texto, tam);
  SinTexto(texto2, tam2);
}
// Only a pointer to T is handled, so the types that the header merely declares are enough to
// instantiate it.
template <class T>
T* SinTabla(int32_t* num, const char*, SESION_INT*) {
  if (num != nullptr) *num = 0;
  return nullptr;
}

// Does not touch the output number, so the caller has to check the result before reading it.
bool SinConjunto(int32_t*, const char*, const char*, SESION_INT*) {
  return false;
}
int32_t SinOffset(char* texto, std::size_t tam, const char*, const char*, SESION_INT*) {
  SinTexto(texto, tam);
  return 0;
}
bool SinDatoTabulado(const char*, const char*, SESION_INT*) {
  return false;
}
bool SinElemDatoTabulado(const char*, const char*, const char*, SESION_INT*) {
  return false;
}
const CAB_ESTADOS_CONCATENADOS* SinConcatenados(const char*, SESION_INT*) {
  return nullptr;
}
bool SinDescripcion(int32_t*, char*, std::size_t, const char*, const char*, SESION_INT*) {
  return false;
}

// The record starts with null in every member. One forgotten here would stay null, and Pon would
// then have only null to fall back on, which breaks the promise that each member can be called.
PREGUNTAS_GESTOR Vacias() {
  PREGUNTAS_GESTOR p;
  p.NivelAjuste = SinEntero;
  p.TextoAjuste = SinTextoElemento;
  p.Texto2Ajuste = SinTextoElemento;
  p.AjusteTieneTablas = SinTablas;
  p.AtributoAjuste = SinEntero;
  p.AdicAjuste = SinBloque;
  p.FijaAjusteInfo = SinAviso;
  p.NivelEstado = SinEntero;
  p.TextoEstado = SinTextoElemento;
  p.Texto2Estado = SinTextoElemento;
  p.AtributoEstado = SinEntero;
  p.TipoEstado = SinEntero;
  p.TextoAdicEstado = SinTextoElemento;
  p.TextoBitEstado = SinTextoBit;
  p.NumTextosEstado = SinEntero;
  p.NumAcrosUnidGrupoEstado = SinEntero;
  p.TextosEstado = SinAcronimos;
  p.AcrosUnidGrupoEstado = SinAcronimos;
  p.AdicEstado = SinBloque;
  p.NivelAccion = SinEntero;
  p.CodigoAccion = SinEntero;
  p.AdicAccion = SinBloque;

  // ==== the build of a device model ====
  p.NombreSesion = [](char* t, std::size_t n, SESION_INT*) { SinTexto(t, n); };
  // A lambda converts to a plain function pointer only while it captures nothing, so the ones in
  // this function must work from their parameters alone.
  p.DescripcionSesion = [](char* t, std::size_t n, SESION_INT*) { SinTexto(t, n); };
  p.NumLDs = [](SESION_INT*) { return int32_t{0}; };
  // The return type is spelled out because a bare nullptr would be deduced as std::nullptr_t, and
  // the lambda would not convert to the member's type.
  p.ListaLDs = [](SESION_INT*) -> char* { return nullptr; };
  p.AsignaLD = [](LOGICAL_DEVICE*, const char*, SESION_INT*) {};
  p.NombreLD = [](char* t, std::size_t n, char* d, std::size_t nd, const char*, SESION_INT*) {
    SinTexto(t, n);
    SinTexto(d, nd);
  };
  p.IdentCabecera = [](char* t, std::size_t n, const char*, SESION_INT*) { SinTexto(t, n); };
  p.NumTablas = SinEnteroEquipo;
  p.ConSucesos = SinRegistros;
  p.ConFaltas = SinRegistros;
  p.ConHistoricos = SinRegistros;
  p.ConEnvioOscilos = SinRegistros;
  // Clears the four flags, the text and the channel count, skipping null outputs. The channel
  // array is not written, so a count of 0 is what tells the caller not to read it.
  p.ConOscilos = [](bool* con, bool* imprime, bool* borra, bool* con_lista, char* t, std::size_t n,
                    int32_t* num_canales, CANAL_OSCILO*, int32_t, const char*, SESION_INT*) {
    for (bool* b : {con, imprime, borra, con_lista}) {
      if (b != nullptr) *b = false;
    }
    SinTexto(t, n);
    if (num_canales != nullptr) *num_canales = 0;
  };
  p.ConSincrofasores = SinMarca;
  p.AllowConfigUpload = SinMarca;
  p.ConFileSet = SinMarca;
  p.ConConfiguracion = SinMarca;
  p.ConCurvaDeUsuario = SinMarca;
  p.ConRelTransf = SinMarca;
  p.ConIdiomas = SinMarca;
  p.UserSAUniversalOffset = SinEnteroEquipo;
  p.UserSDUniversalOffset = SinEnteroEquipo;
  p.HmiCharSupport = SinEnteroEquipo;
  p.IedResetWaitMs = SinEnteroEquipo;
  p.OrdenCampos = [](bool*, const char*, const char*, SESION_INT*) { return false; };
  p.RaizEstado = SinRaiz;
  p.RaizAjustes = SinRaiz;
  p.RaizAcciones = SinRaiz;
  p.TipoElementoEstado = SinTipo;
  p.TipoElementoAjustes = SinTipo;
  p.TipoElementoAcciones = SinTipo;
  p.NumHijosGrupoEstado = SinEntero;
  p.NumHijosGrupoAjustes = SinEntero;
  p.NumHijosGrupoAcciones = SinEntero;
  p.HijosGrupoEstado = SinHijos;
  p.HijosGrupoAjustes = SinHijos;
  p.HijosGrupoAcciones = SinHijos;
  p.TextosGrupoEstado = SinTextosGrupo;
  p.TextosGrupoAjustes = SinTextosGrupo;
  p.TextoGrupoAcciones = SinTextoElemento;
  p.AtributoGrupoEstado = SinEntero;
  p.AtributoGrupoAcciones = SinEntero;
  // Only the count is set; the acronyms and marks keep whatever the caller had in them.
  p.ElementosGrupoEstado = [](int32_t* num, char (*)[96], uint8_t*, const char*, const char*, SESION_INT*) {
    if (num != nullptr) *num = 0;
  };
  p.RecMandos = SinTabla<REC_MANDO>;
  p.TiposSucesos = [](int32_t* num, const char*, SESION_INT*) -> const TIPO_SUCESO* {
    if (num != nullptr) *num = 0;
    return nullptr;
  };
  p.DatosTabulados = [](int32_t* num, LOGICAL_DEVICE*, const char*, SESION_INT*) -> TABLA_DT* {
    if (num != nullptr) *num = 0;
    return nullptr;
  };
  p.TiposSeniales = SinTabla<REC_SEN>;
  p.GruposSeniales = SinTabla<GRUPO_SENIALES>;
  p.Magnitudes = [](int32_t* falta, int32_t* disparo, int32_t* num, const char*, SESION_INT*) -> REC_MAG* {
    for (int32_t* v : {falta, disparo, num}) {
      if (v != nullptr) *v = 0;
    }
    return nullptr;
  };
  p.ListaRecursos = [](const char*, SESION_INT*) -> LISTA_UNIDADES* { return nullptr; };
  p.ContadoresRecursos = [](LOGICAL_DEVICE*, SESION_INT*) {};
  // Unlike SinTabla, this does not zero the count or the pointer, so the caller must initialise
  // both before asking. The same holds for ValidacionesRelacionadas below.
  p.EntradasFileSet = [](ENTRADA_FILESET**, int32_t*, const char*, SESION_INT*) {};
  p.ValidacionesRelacionadas = [](VALIDACION_RELACIONADA**, int32_t*, const char*, SESION_INT*) {};
  p.NombreAjuste = [](char* t, std::size_t n, int32_t, const char*, SESION_INT*) { SinTexto(t, n); };
  // The path is not even emptied, so it may be read only when the flag comes back true.
  p.FicheroConfiguracion = [](bool* hay, char*, std::size_t, const char*, SESION_INT*) {
    if (hay != nullptr) *hay = false;
  };
  p.ObtenIdentConfiguracion = [](const char*, IDENT_CONFIG*) { return false; };
  // Nothing to merge is no failure.
  p.IncorporaFicheroCfg = [](LOGICAL_DEVICE*) { return true; };
  p.ObtenSinopticoEstado = [](LOGICAL_DEVICE*, const char*) { return false; };
  p.TieneCfgSincrofasores = [](int32_t, const char*, SESION_INT*) { return false; };

  p.ConjuntoAjuste = SinConjunto;
  p.OffsetAjuste = SinOffset;
  p.ExisteDatoTabulado = SinDatoTabulado;
  p.ExisteElemDatoTabulado = SinElemDatoTabulado;
  p.EstadosConcatenados = SinConcatenados;
  p.TipoDatoAjuste = SinDescripcion;
  return p;
}

// Being a local static, the table is built on the first call, so it is ready even for code that
// runs during static initialisation. The language guards that first construction only, not later
// writes by FijaPreguntasGestor, so install the members before other threads start asking.
PREGUNTAS_GESTOR& Instaladas() {
  static PREGUNTAS_GESTOR p = Vacias();
  return p;
}

// All three arguments must have the same type F, so mixing members with different signatures does
// not compile. Swapping two with equal signatures, such as NivelAjuste and NivelEstado, does
// compile and has to be caught by eye.
template <class F>
void Pon(F& destino, F dado, F vacio) {
  destino = dado != nullptr ? dado : vacio;
}

}  // namespace

// Replaces the whole table and does not merge: if a first call gives NumLDs and a second gives
// only NombreSesion, NumLDs answers 0 again. The fallbacks come from a fresh Vacias because the
// live table may already hold functions from an earlier call. Only pointers are copied, so the
// caller's record need not outlive the call.
void FijaPreguntasGestor(const PREGUNTAS_GESTOR& dadas) {
  const PREGUNTAS_GESTOR v = Vacias();
  PREGUNTAS_GESTOR& p = Instaladas();
  Pon(p.NivelAjuste, dadas.NivelAjuste, v.NivelAjuste);
  Pon(p.TextoAjuste, dadas.TextoAjuste, v.TextoAjuste);
  Pon(p.Texto2Ajuste, dadas.Texto2Ajuste, v.Texto2Ajuste);
  Pon(p.AjusteTieneTablas, dadas.AjusteTieneTablas, v.AjusteTieneTablas);
  Pon(p.AtributoAjuste, dadas.AtributoAjuste, v.AtributoAjuste);
  Pon(p.AdicAjuste, dadas.AdicAjuste, v.AdicAjuste);
  Pon(p.FijaAjusteInfo, dadas.FijaAjusteInfo, v.FijaAjusteInfo);
  Pon(p.NivelEstado, dadas.NivelEstado, v.NivelEstado);
  Pon(p.TextoEstado, dadas.TextoEstado, v.TextoEstado);
  Pon(p.Texto2Estado, dadas.Texto2Estado, v.Texto2Estado);
  Pon(p.AtributoEstado, dadas.AtributoEstado, v.AtributoEstado);
  Pon(p.TipoEstado, dadas.TipoEstado, v.TipoEstado);
  Pon(p.TextoAdicEstado, dadas.TextoAdicEstado, v.TextoAdicEstado);
  Pon(p.TextoBitEstado, dadas.TextoBitEstado, v.TextoBitEstado);
  Pon(p.NumTextosEstado, dadas.NumTextosEstado, v.NumTextosEstado);
  Pon(p.NumAcrosUnidGrupoEstado, dadas.NumAcrosUnidGrupoEstado, v.NumAcrosUnidGrupoEstado);
  Pon(p.TextosEstado, dadas.TextosEstado, v.TextosEstado);
  Pon(p.AcrosUnidGrupoEstado, dadas.AcrosUnidGrupoEstado, v.AcrosUnidGrupoEstado);
  Pon(p.AdicEstado, dadas.AdicEstado, v.AdicEstado);
  Pon(p.NivelAccion, dadas.NivelAccion, v.NivelAccion);
  Pon(p.CodigoAccion, dadas.CodigoAccion, v.CodigoAccion);
  Pon(p.AdicAccion, dadas.AdicAccion, v.AdicAccion);

  // ==== the build of a device model ====
  Pon(p.NombreSesion, dadas.NombreSesion, v.NombreSesion);
  Pon(p.DescripcionSesion, dadas.DescripcionSesion, v.DescripcionSesion);
  Pon(p.NumLDs, dadas.NumLDs, v.NumLDs);
  Pon(p.ListaLDs, dadas.ListaLDs, v.ListaLDs);
  Pon(p.AsignaLD, dadas.AsignaLD, v.AsignaLD);
  Pon(p.NombreLD, dadas.NombreLD, v.NombreLD);
  Pon(p.IdentCabecera, dadas.IdentCabecera, v.IdentCabecera);
  Pon(p.NumTablas, dadas.NumTablas, v.NumTablas);
  Pon(p.ConSucesos, dadas.ConSucesos, v.ConSucesos);
  Pon(p.ConFaltas, dadas.ConFaltas, v.ConFaltas);
  Pon(p.ConHistoricos, dadas.ConHistoricos, v.ConHistoricos);
  Pon(p.ConEnvioOscilos, dadas.ConEnvioOscilos, v.ConEnvioOscilos);
  Pon(p.ConOscilos, dadas.ConOscilos, v.ConOscilos);
  Pon(p.ConSincrofasores, dadas.ConSincrofasores, v.ConSincrofasores);
  Pon(p.AllowConfigUpload, dadas.AllowConfigUpload, v.AllowConfigUpload);
  Pon(p.ConFileSet, dadas.ConFileSet, v.ConFileSet);
  Pon(p.ConConfiguracion, dadas.ConConfiguracion, v.ConConfiguracion);
  Pon(p.ConCurvaDeUsuario, dadas.ConCurvaDeUsuario, v.ConCurvaDeUsuario);
  Pon(p.ConRelTransf, dadas.ConRelTransf, v.ConRelTransf);
  Pon(p.ConIdiomas, dadas.ConIdiomas, v.ConIdiomas);
  Pon(p.UserSAUniversalOffset, dadas.UserSAUniversalOffset, v.UserSAUniversalOffset);
  Pon(p.UserSDUniversalOffset, dadas.UserSDUniversalOffset, v.UserSDUniversalOffset);
  Pon(p.HmiCharSupport, dadas.HmiCharSupport, v.HmiCharSupport);
  Pon(p.IedResetWaitMs, dadas.IedResetWaitMs, v.IedResetWaitMs);
  Pon(p.OrdenCampos, dadas.OrdenCampos, v.OrdenCampos);
  Pon(p.RaizEstado, dadas.RaizEstado, v.RaizEstado);
  Pon(p.RaizAjustes, dadas.RaizAjustes, v.RaizAjustes);
  Pon(p.RaizAcciones, dadas.RaizAcciones, v.RaizAcciones);
  Pon(p.TipoElementoEstado, dadas.TipoElementoEstado, v.TipoElementoEstado);
  Pon(p.TipoElementoAjustes, dadas.TipoElementoAjustes, v.TipoElementoAjustes);
  Pon(p.TipoElementoAcciones, dadas.TipoElementoAcciones, v.TipoElementoAcciones);
  // Counts and lists are installed independently. Supplying a child count without its HijosGrupo
  // member would pair a positive number with the null list from SinHijos, so give both together.
  Pon(p.NumHijosGrupoEstado, dadas.NumHijosGrupoEstado, v.NumHijosGrupoEstado);
  Pon(p.NumHijosGrupoAjustes, dadas.NumHijosGrupoAjustes, v.NumHijosGrupoAjustes);
  Pon(p.NumHijosGrupoAcciones, dadas.NumHijosGrupoAcciones, v.NumHijosGrupoAcciones);
  Pon(p.HijosGrupoEstado, dadas.HijosGrupoEstado, v.HijosGrupoEstado);
  Pon(p.HijosGrupoAjustes, dadas.HijosGrupoAjustes, v.HijosGrupoAjustes);
  Pon(p.HijosGrupoAcciones, dadas.HijosGrupoAcciones, v.HijosGrupoAcciones);
  Pon(p.TextosGrupoEstado, dadas.TextosGrupoEstado, v.TextosGrupoEstado);
  Pon(p.TextosGrupoAjustes, dadas.TextosGrupoAjustes, v.TextosGrupoAjustes);
  Pon(p.TextoGrupoAcciones, dadas.TextoGrupoAcciones, v.TextoGrupoAcciones);
  Pon(p.AtributoGrupoEstado, dadas.AtributoGrupoEstado, v.AtributoGrupoEstado);
  Pon(p.AtributoGrupoAcciones, dadas.AtributoGrupoAcciones, v.AtributoGrupoAcciones);
  Pon(p.ElementosGrupoEstado, dadas.ElementosGrupoEstado, v.ElementosGrupoEstado);
  Pon(p.RecMandos, dadas.RecMandos, v.RecMandos);
  Pon(p.TiposSucesos, dadas.TiposSucesos, v.TiposSucesos);
  Pon(p.DatosTabulados, dadas.DatosTabulados, v.DatosTabulados);
  Pon(p.TiposSeniales, dadas.TiposSeniales, v.TiposSeniales);
  Pon(p.GruposSeniales, dadas.GruposSeniales, v.GruposSeniales);
  Pon(p.Magnitudes, dadas.Magnitudes, v.Magnitudes);
  Pon(p.ListaRecursos, dadas.ListaRecursos, v.ListaRecursos);
  Pon(p.ContadoresRecursos, dadas.ContadoresRecursos, v.ContadoresRecursos);
  Pon(p.EntradasFileSet, dadas.EntradasFileSet, v.EntradasFileSet);
  Pon(p.ValidacionesRelacionadas, dadas.ValidacionesRelacionadas, v.ValidacionesRelacionadas);
  Pon(p.NombreAjuste, dadas.NombreAjuste, v.NombreAjuste);
  Pon(p.FicheroConfiguracion, dadas.FicheroConfiguracion, v.FicheroConfiguracion);
  Pon(p.ObtenIdentConfiguracion, dadas.ObtenIdentConfiguracion, v.ObtenIdentConfiguracion);
  Pon(p.IncorporaFicheroCfg, dadas.IncorporaFicheroCfg, v.IncorporaFicheroCfg);
  Pon(p.ObtenSinopticoEstado, dadas.ObtenSinopticoEstado, v.ObtenSinopticoEstado);
  Pon(p.TieneCfgSincrofasores, dadas.TieneCfgSincrofasores, v.TieneCfgSincrofasores);

  Pon(p.ConjuntoAjuste, dadas.ConjuntoAjuste, v.ConjuntoAjuste);
  Pon(p.OffsetAjuste, dadas.OffsetAjuste, v.OffsetAjuste);
  // When this is not supplied, false comes back for any acronym, which a caller cannot tell from a
  // real "does not exist".
  Pon(p.ExisteDatoTabulado, dadas.ExisteDatoTabulado, v.ExisteDatoTabulado);
  Pon(p.ExisteElemDatoTabulado, dadas.ExisteElemDatoTabulado, v.ExisteElemDatoTabulado);
  Pon(p.EstadosConcatenados, dadas.EstadosConcatenados, v.EstadosConcatenados);
  Pon(p.TipoDatoAjuste, dadas.TipoDatoAjuste, v.TipoDatoAjuste);
}

// Returns the live table and not a copy: a reference kept by a caller sees later installations,
// whereas a function pointer copied out of it does not.
const PREGUNTAS_GESTOR& PreguntasGestor() {
  return Instaladas();
}
