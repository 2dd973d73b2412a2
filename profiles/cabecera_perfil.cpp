#include "profiles/cabecera_perfil.h"

#include <cstring>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/nodos.h"
#include "profiles/campos_perfil.h"

namespace {

// One tree line: the group keyword and its tree, or the keyword without it
// (the rest of the line is skipped). Any other keyword fails silently.
template <class G, class Lector>
bool LeeLineaArbol(CFlujoTexto& f, int& linea, const char* con, const char* sin, G*& raiz, Lector lector) {
  int campo = 1;
  std::string clave;
  if (!LeeTextoPrc(f, clave, linea, campo, MODO_SEPARADOR)) return false;
  if (clave == sin) return SaltaRestoLinea(f, linea, campo);
  if (clave != con) return false;
  ConjuntoAcronimos acros;
  raiz = lector(f, acros, linea, campo, 0, nullptr);
  return raiz != nullptr;
}

}  // namespace

bool LeeNombreYArbolesCabecera(CFlujoTexto& f, CAB_61850* p_cab, int& linea) {
  int campo = 1;
  if (!LeeTextoPrc(f, p_cab->nombre, linea, campo, MODO_SEPARADOR, Arroba::Almohadilla) ||
      !LeeCampoEntero(f, p_cab->n_tablas, 0, kMaxTablasAjustes, linea, campo, MODO_NADA)) {
    return false;
  }
  CopiaTextoCampo(p_cab->identificador, "*********");
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  const bool bien = hay == 1 ? LeeTextoPrc(f, p_cab->identificador, linea, campo, MODO_SIGUIENTE_LINEA, Arroba::Ninguna)
                             : SaltaRestoLinea(f, linea, campo);
  if (!bien) return false;

  TextoEstado(-1, -1, Traduce("Carga Estado"));
  if (!LeeLineaArbol(f, linea, "GRUPOESTADO", "SINESTADO", p_cab->p_raiz_estado, LeeAgrEst)) return false;
  TextoEstado(-1, -1, Traduce("Carga Ajustes"));
  if (!LeeLineaArbol(f, linea, "GRUPOAJUSTES", "SINAJUSTES", p_cab->p_raiz_ajustes, LeeAgrupacionAjs)) return false;
  TextoEstado(-1, -1, Traduce("Carga Acciones"));
  return LeeLineaArbol(f, linea, "GRUPOACCIONES", "SINACCIONES", p_cab->p_raiz_acciones, LeeArbolAccionesPrc);
}

CAB_61850* LeeCabeceraPerfil(CFlujoTexto& f, UBICACION_BLOQUE bloque) {
  int linea = 0;
  if (!SituaEnBloque(f, bloque, linea)) return nullptr;
  auto* p_cab = NuevoRegistro<CAB_61850>();
  if (p_cab == nullptr) {
    ASERCION_TEXTO(false, "p_cab_61850 != NULL");
    return nullptr;
  }
  if (!LeeNombreYArbolesCabecera(f, p_cab, linea)) {
    LiberaCabecera61850(p_cab);
    std::free(p_cab);
    return nullptr;
  }
  return p_cab;
}

CAB_61850* LeeCabeceraPerfil(const std::string& path, UBICACION_BLOQUE bloque) {
  CFlujoTexto f;
  if (!f.Abre(path)) return nullptr;
  return LeeCabeceraPerfil(f, bloque);
}

void LiberaCabecera61850(CAB_61850* p_cab) {
  if (p_cab == nullptr) return;
  LiberaArbolEstadoPrc(p_cab->p_raiz_estado);
  LiberaArbolAjustesPrc(p_cab->p_raiz_ajustes);
  LiberaArbolAccionesPrc(p_cab->p_raiz_acciones);
  p_cab->p_raiz_estado = nullptr;
  p_cab->p_raiz_ajustes = nullptr;
  p_cab->p_raiz_acciones = nullptr;
}
