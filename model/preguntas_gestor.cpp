#include "model/preguntas_gestor.h"

namespace {

void SinTexto(char* texto, std::size_t tam) {
  if (texto != nullptr && tam > 0) texto[0] = '\0';
}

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
int32_t SinAcronimos(char (*)[96], int32_t, const char*, const char*, SESION_INT*) {
  return 0;
}
void SinAviso(const char*, int32_t, const char*, SESION_INT*) {}
uint8_t* SinBloque(int32_t* tam, const char*, const char*, SESION_INT*) {
  if (tam != nullptr) *tam = 0;
  return nullptr;
}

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
  p.ConjuntoAjuste = SinConjunto;
  p.OffsetAjuste = SinOffset;
  p.ExisteDatoTabulado = SinDatoTabulado;
  p.ExisteElemDatoTabulado = SinElemDatoTabulado;
  p.EstadosConcatenados = SinConcatenados;
  p.TipoDatoAjuste = SinDescripcion;
  return p;
}

PREGUNTAS_GESTOR& Instaladas() {
  static PREGUNTAS_GESTOR p = Vacias();
  return p;
}

template <class F>
void Pon(F& destino, F dado, F vacio) {
  destino = dado != nullptr ? dado : vacio;
}

}  // namespace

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
  Pon(p.ConjuntoAjuste, dadas.ConjuntoAjuste, v.ConjuntoAjuste);
  Pon(p.OffsetAjuste, dadas.OffsetAjuste, v.OffsetAjuste);
  Pon(p.ExisteDatoTabulado, dadas.ExisteDatoTabulado, v.ExisteDatoTabulado);
  Pon(p.ExisteElemDatoTabulado, dadas.ExisteElemDatoTabulado, v.ExisteElemDatoTabulado);
  Pon(p.EstadosConcatenados, dadas.EstadosConcatenados, v.EstadosConcatenados);
  Pon(p.TipoDatoAjuste, dadas.TipoDatoAjuste, v.TipoDatoAjuste);
}

const PREGUNTAS_GESTOR& PreguntasGestor() {
  return Instaladas();
}
