#include "protocol/Procome30.h"

#include <algorithm>
#include <vector>

#include "comms/CtlClave.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/registros_historicos.h"
#include "profiles/gestor_procome.h"
#include "comms/oscilos_cp30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/ordenes_p30.h"
#include "protocol/ficheros_p30.h"
#include "protocol/peticion_regs.h"

bool AbreConexionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial,
                     int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales,
                     int32_t n_mags, const REC_MAG* mags) {
  TRAZA_AMBITO ambito;
  TrazaEntra(&ambito, "AbreConexionP30");
  bool abierta = false;
  if (equipo != nullptr) {
    if (equipo->p_protocolo != nullptr) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
    equipo->p_protocolo = new CProtocoloP30();
    abierta = equipo->p_protocolo->AbreConexion(sesion, equipo, path_perfil, equipo->path_cfp, primera_senial, segundo,
                                                primera_mag, cuarto, n_seniales, seniales, n_mags, mags);
    if (!abierta) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
  }
  TrazaSale(&ambito);
  return abierta;
}

bool CierraConexionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo) {
  if (equipo == nullptr || equipo->p_protocolo == nullptr) return false;
  const bool resultado = equipo->p_protocolo->CierraConexion();
  delete equipo->p_protocolo;
  equipo->p_protocolo = nullptr;
  return resultado;
}

int ObtenUltimoErrorP30(ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

int ObtenUltimoErrorEquipoP30(SESION_INT* /*sesion*/, PAR_EQ* /*equipo*/, ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

namespace {

CProtocoloP30* Objeto(const PAR_EQ* equipo) {
  return equipo != nullptr ? equipo->p_protocolo : nullptr;
}

}  // namespace

bool LeeAjustesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* /*nombres*/,
                   uint8_t* const* /*valores*/, const int32_t* /*tams*/, uint8_t* /*recibidos*/) {
  if (Objeto(equipo) == nullptr) return false;
  return n == 0;
}

bool LeeAjustesOpcionalP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                           uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos) {
  return LeeAjustesP30(sesion, equipo, n, nombres, valores, tams, recibidos);
}

bool PideRelacionesTransformacionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                                     float* ratios, uint8_t* recibidos) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    for (int32_t i = 0; ratios != nullptr && i < n; ++i) ratios[i] = 0.0F;
    return false;
  }
  uint32_t* valores = nullptr;
  std::vector<uint8_t> hallados(static_cast<std::size_t>(std::max(n, 0)), 0);
  const bool leidas = objeto->PideRelacionesTransformacion(equipo->dir, n, nombres, &valores, hallados.data());
  if (leidas) {
    for (int32_t i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (hallados[k] != 0 && ratios != nullptr && valores != nullptr) ratios[i] = static_cast<float>(valores[k]);
      if (recibidos != nullptr) recibidos[i] = hallados[k];
    }
  }
  delete[] valores;
  return leidas;
}

bool PideHistoricosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, PETICION_REGS* peticion,
                       REGHISTORICOS** registros, int32_t* n_registros, bool bandas) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  return objeto->PideHistoricos(nombre, equipo->dir, peticion, registros, n_registros, bandas);
}

bool PideConfiguracionSincrofasoresP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t selector, int32_t* longitud,
                                       uint8_t* buffer) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr || selector < 0 || selector > 255) return false;
  return objeto->PideConfiguracionSincrofasores(static_cast<uint8_t>(selector), longitud, buffer);
}

bool EnviaConfiguracionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_compilado,
                           const char* path_comprimido) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaConfiguracion(path_compilado, path_comprimido);
}

bool EnviaIdiomaP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_idioma) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaIdioma(path_idioma);
}

bool EnviaCurvaUsuarioP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_curva) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaCurvaUsuario(path_curva);
}

bool PideIdiomaP30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* registro) {
  if (Objeto(equipo) == nullptr || registro == nullptr) return false;
  return PideIdiomaEquipo(sesion, equipo, registro);
}

bool PideFicheroInf13P30(SESION_INT* /*sesion*/, PAR_EQ* equipo, uint8_t* buffer, int32_t longitud) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->PideInf13(equipo->dir, buffer, longitud);
}

bool EnviaSenialesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, std::vector<SENIAL_ESCRITA> digitales,
                      std::vector<SENIAL_ESCRITA> analogicas) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaSeniales(equipo->dir, analogicas, digitales);
}

void FijaAjusteInfoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, int32_t tam_remoto,
                       int32_t /*tam_local*/) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  // The setting takes one size for both forms.
  objeto->FijaAjusteInfo(tam_remoto, nombre);
}

bool ExisteDatoTabuladoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* acro_DT) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->ExisteDatoTabulado(acro_DT);
}

bool ExisteElemDatoTabuladoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* acro_DT, const char* acro_elem) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->ExisteElemDatoTabulado(acro_DT, acro_elem);
}

bool PideDatosTabuladosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, TABLA_DT* tabla, std::vector<reg_y_selec>* filas) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->PideDatosTabulados(equipo->dir, tabla, filas);
}

uint16_t EjecutaOrdenP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, uint8_t* valor, int32_t tam) {
  TrazaPrintf("EjecutaOrdenP30()");
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return 1;
  if (equipo->p_ctl_clave != nullptr) equipo->p_ctl_clave->ExisteClaveYRenueva();
  // The caller's octets stay the caller's.
  CDatoAjuste dato;
  dato.Apunta(valor, valor != nullptr ? tam : 0, -1);
  return objeto->EjecutaOrden(nombre, equipo->dir, &dato);
}

int32_t ObtenTipoDatoAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  return objeto->TipoDatoAjuste(desc, nombre) ? 1 : 0;
}

void ObtenTamanioAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, int32_t* posicion,
                           int32_t* offset, const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  DEF_AJUSTE info;
  if (objeto->ObtenTamanioAjuste(&info, posicion, offset, nombre)) objeto->DescribeAjuste(info, nombre, desc);
}

int32_t ObtenOffsetAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, char* texto, std::size_t tam,
                             const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  return objeto->ObtenOffsetAjuste(texto, tam, nombre) ? 1 : 0;
}

bool ObtenOrdenCamposP30(PAR_EQ* /*equipo*/, const char* /*tipo_registro*/, std::string* /*texto*/) {
  return false;
}

void AsignaLDP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  objeto->AsignaLD(p_LD);
}

LOGICAL_DEVICE* DameLDP30(const PAR_EQ* equipo) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr ? objeto->LD() : nullptr;
}

int32_t ObtenNombreAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, char* texto, std::size_t tam, int32_t num_univ) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  return objeto->ObtenNombreAjuste(texto, tam, num_univ) ? 1 : 0;
}

bool PideFaltasP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, const PETICION_REGS& peticion,
                   REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  *faltas = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  *num_faltas = 0;
  return objeto->PideFaltas(nombre, equipo->dir, peticion, faltas, num_faltas);
}

bool ObtenBitsSenialesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, const PETICION_REGS& peticion,
                          REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  *faltas = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  *num_faltas = 0;
  return objeto->ObtenBitsSeniales(nombre, equipo->dir, peticion, faltas, num_faltas);
}

bool PideSucesosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* tipo_registro, const PETICION_REGS* peticion,
                    REGSUCESOS** registros, int32_t* n_registros) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  if (peticion == nullptr) {
    // No selection is one the device cannot take.
    AnotaErrorP30(ERR_PETICIONSUCESOSINCOMPATIBLE, __LINE__);
    return false;
  }
  return objeto->PideSucesos(tipo_registro, equipo->dir, *peticion, registros, n_registros);
}

bool ObtenTablaSucesosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* tipo_registro,
                          const PETICION_REGS* peticion, REGSUCESOS** registros, int32_t* n_registros) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  const PETICION_REGS sin_peticion;
  return objeto->ObtenTablaSucesos(tipo_registro, equipo->dir, peticion != nullptr ? *peticion : sin_peticion,
                                   registros, n_registros);
}

void InstalaConexionP30() {
  FijaConexionP30({AbreConexionP30, CierraConexionP30, ObtenUltimoErrorP30});
  FACHADA_PERFIL_P30 fachada;
  fachada.ObtenOrdenCampos = ObtenOrdenCamposP30;
  fachada.PideConfiguracionSincrofasores = PideConfiguracionSincrofasoresP30;
  fachada.LeeAjustes = LeeAjustesP30;
  fachada.LeeAjustesOpcional = LeeAjustesOpcionalP30;
  fachada.PideRelacionesTransformacion = PideRelacionesTransformacionP30;
  fachada.FijaAjusteInfo = FijaAjusteInfoP30;
  fachada.ExisteDatoTabulado = ExisteDatoTabuladoP30;
  fachada.ExisteElemDatoTabulado = ExisteElemDatoTabuladoP30;
  fachada.ObtenTipoDatoAjuste = ObtenTipoDatoAjusteP30;
  fachada.ObtenOffsetAjuste = ObtenOffsetAjusteP30;
  fachada.ObtenTamanioAjuste = ObtenTamanioAjusteP30;
  FijaFachadaPerfilP30(fachada);
  // A refused oscillography order is told with the text of the device's
  // answer, which this layer knows.
  PonTextoRespuestaOrdenOscilos(TextoErrorRespuestaCP30);
}
