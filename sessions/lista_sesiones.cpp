#include "sessions/lista_sesiones.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/servicios_enlace.h"
#include "core/LineaComandos.h"
#include "core/aleatorios.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"
#include "profiles/sinoptico_perfil.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"

namespace {

std::unique_ptr<LISTA_SESIONES>& Lista() {
  static std::unique_ptr<LISTA_SESIONES> lista;
  return lista;
}

// A translation kept: each result of the translator lasts until its next call.
std::string Tr(const char* texto) {
  return Traduce(texto);
}

struct CodigoTexto {
  uint32_t codigo;
  const char* texto;
};
// Words pass the translator; numbers read the same in every language.
const CodigoTexto kTiposCanal[] = {{COM_RS232, TEXTO_ENTORNO("DIRECTA")},
                                   {COM_MODEM, TEXTO_ENTORNO("RTC")},
                                   {COM_LAN, TEXTO_ENTORNO("LAN")},
                                   {COM_LAN_TLS, TEXTO_ENTORNO("LAN-TLS")}};
const CodigoTexto kParidades[] = {
    {0, TEXTO_ENTORNO("Sin paridad")}, {1, TEXTO_ENTORNO("Impar")}, {2, TEXTO_ENTORNO("Par")}};
const CodigoTexto kTiposRed[] = {{LAN_USC_VANTOR, TEXTO_ENTORNO("UCS Vantor")},
                                 {LAN_TRANSPARENTE, TEXTO_ENTORNO("Transparente")}};
const CodigoTexto kVelocidades[] = {{300, "300"},       {600, "600"},       {1200, "1200"},     {2400, "2400"},
                                    {4800, "4800"},     {9600, "9600"},     {19200, "19200"},   {38400, "38400"},
                                    {56000, "56000"},   {57600, "57600"},   {115200, "115200"}, {128000, "128000"},
                                    {256000, "256000"}};
const CodigoTexto kBitsDatos[] = {{4, "7"}, {8, "8"}};
const CodigoTexto kBitsStop[] = {{0, "1"}, {2, "2"}};

template <std::size_t N>
std::string TextoCodigo(const CodigoTexto (&tabla)[N], uint32_t codigo, bool traducido = true) {
  for (const CodigoTexto& c : tabla) {
    if (c.codigo == codigo) return traducido ? Tr(c.texto) : c.texto;
  }
  return "<<?\?\?>>";  // "??>" escaped, not to be read as a trigraph
}

std::string Campo(const char* texto, std::size_t tam) {
  return std::string(texto, strnlen(texto, tam));
}

std::string DescripcionCanal(const DatosCom& d) {
  std::string t = Formato("\n%s", TextoCodigo(kTiposCanal, d.tipo_de_Comunicacion).c_str());
  switch (d.tipo_de_Comunicacion) {
    case COM_LAN:
    case COM_LAN_TLS:
      t += Formato("\n%s", TextoCodigo(kTiposRed, d.tipo_red).c_str());
      t += Formato("\n%s %d:%d:%d:%d", Tr("Dirección IP:").c_str(), (d.direccion_ip >> 24) & 0xFF,
                   (d.direccion_ip >> 16) & 0xFF, (d.direccion_ip >> 8) & 0xFF, d.direccion_ip & 0xFF);
      t += Formato("\n%s %d", Tr("Puerto:").c_str(), d.puerto_tcp);
      break;
    case COM_RS232:
    case COM_MODEM:
      t += Formato("\n%s %s", Tr("Puerto:").c_str(), Campo(d.nombre_puerto, sizeof d.nombre_puerto).c_str());
      if (d.tipo_de_Comunicacion == COM_MODEM) {
        t += Formato("\n%s: %s", Tr("Teléfono").c_str(), Campo(d.telefono, sizeof d.telefono).c_str());
      }
      t += Formato("\n%s", Tr("Velocidad:").c_str());
      t += Formato(" %s", TextoCodigo(kVelocidades, d.velocidad, false).c_str());
      t += Formato("\n%s", Tr("Bits de datos:").c_str());
      t += Formato(" %s", TextoCodigo(kBitsDatos, d.bits_datos, false).c_str());
      t += Formato(", %s", Tr("Bits de stop:").c_str());
      t += Formato(" %s", TextoCodigo(kBitsStop, d.bits_stop, false).c_str());
      t += Formato(", %s", Tr("Paridad:").c_str());
      t += Formato(" %s", TextoCodigo(kParidades, d.paridad).c_str());
      t += Formato("\n    %s: %d", Tr("T. primer carácter (ms)").c_str(), static_cast<int>(d.t_primer_caracter));
      t += Formato("\n    %s: %d", Tr("T. mensaje (ms)").c_str(), static_cast<int>(d.t_mensaje));
      t += Formato("\n    %s: %d", Tr("T. entre reintentos (ms)").c_str(), static_cast<int>(d.t_entre_reintentos));
      t += Formato("\n    %s: %d", Tr("Nº de reintentos").c_str(), d.n_reintentos);
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      break;
  }
  return t;
}

// The reason of a false answer, traced.
bool Motivo(char* texto, std::size_t tam, const std::string& motivo) {
  CopiaTextoSesion(texto, tam, motivo.c_str());
  TrazaPrintf("%s", motivo.c_str());
  return false;
}

bool PosibleComunicarProcome(LOGICAL_DEVICE* p_LD, char* texto, std::size_t tam, bool* debida) {
  TrazaPrintf("GetDevicePosibleComunicarProcome()");
  SESION_INT* ses = p_LD->p_ses->p_ses_int;
  PAR_EQ* equipo = DameEquipoSesionLD(p_LD);
  if (equipo == nullptr) {
    ASERCION_TEXTO(false, "p_par_eq != NULL");
    return false;
  }
  const bool sin_cartel = texto != nullptr && std::strcmp(texto, "no_sacar_cartel") == 0;
  if (!sin_cartel) TextoEstado(-1, -1, Traduce("Pet.identificador"));
  char recibido[64] = {};
  const int identificado = procome_30s_identifica(&ses->datos_com, equipo, recibido, sizeof recibido);
  BorraTextoEstado();
  if (identificado == IDENTIFICA_CANCELADO) return true;
  if (identificado == IDENTIFICA_DEBIDA) {
    if (debida != nullptr) *debida = true;
    return Motivo(texto, tam, TextoRespuestaDebida());
  }
  if (identificado != IDENTIFICA_HECHO) return Motivo(texto, tam, Tr("No se obtiene identificador"));

  NormalizaIdentificador(recibido, sizeof recibido);
  const std::string guardado = Campo(equipo->identificador, sizeof equipo->identificador);
  if (guardado != recibido) {
    return Motivo(texto, tam, Formato(TraduceFormato("tkMsgID%sDIFF%s"), guardado.c_str(), recibido));
  }
  if (!equipo->hay_cfp) return true;

  TextoEstado(-1, -1, Traduce("Pet.Informe"));
  std::vector<uint8_t> informe;
  int time_out = 0;
  // A device that restarts as it is asked is reset, identified and asked
  // again by the link, as for every question.
  const bool pedido = PideFicheroPerfilInformeCP30_A179_INF10(&ses->datos_com, equipo->dir, &informe, &time_out);
  BorraTextoEstado();
  // A shorter report has no identifier to compare: taken as none received.
  if (!pedido || informe.size() < kTamInformeConfiguracion) {
    return Motivo(texto, tam, Tr("No se obtiene identificador de configuración(1)."));
  }
  char identificador[21];
  std::memcpy(identificador, informe.data(), 20);
  identificador[20] = '\0';
  if (identificador[0] == '\0') {
    TrazaPrintf("No hay configuración");
    return false;
  }
  TrazaPrintf("identificador=%s", identificador);
  if (strnlen(identificador, sizeof identificador) == sizeof identificador) {
    std::string hex;
    for (int i = 0; i < 20; ++i) hex += Formato("%02X ", informe[static_cast<std::size_t>(i)]);
    MensajeFallo(TraduceFormato("El identificador recibido no tiene terminador:\n%s"), hex.c_str());
    return false;
  }
  INFORME_CONFIGURACION leido;
  LeeInformeConfiguracion(informe.data(), informe.size(), &leido);
  leido.identificador = identificador;
  const std::string identidad = IdentidadConfiguracion(leido);
  const std::string esperada = Campo(equipo->ident_config, sizeof equipo->ident_config);
  if (strcasecmp(esperada.c_str(), identidad.c_str()) == 0) return true;
  return Motivo(texto, tam, Formato(TraduceFormato("tkMsgCFGID%sDIFF%s"), esperada.c_str(), identidad.c_str()));
}

}  // namespace

bool EsSesionValida(const SESION_INT* ses) {
  return ses != nullptr;
}

void CopiaTextoSesion(char* destino, std::size_t tam, const char* texto) {
  if (destino == nullptr || tam == 0) return;
  std::size_t n = texto != nullptr ? std::strlen(texto) : 0;
  if (n >= tam) {
    n = tam - 1;
    // Back to the first byte of the character that does not fit whole.
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(destino, texto, n);
  destino[n] = '\0';
}

void PonNombreSesion(SESION_INT* ses, const char* texto) {
  if (ses != nullptr) CopiaTextoSesion(ses->nombre, sizeof ses->nombre, texto);
}

void DescripcionSesion(SESION_INT* ses) {
  if (ses == nullptr) return;
  std::string t = Campo(ses->nombre, sizeof ses->nombre);
  switch (ses->tipo) {
    case SES_SIMULACION:
      t += "\nSIMULA";
      break;
    case SES_EMULACION:
      break;
    case SES_PROCOME30:
      t += "\nPROCOME30";
      t += DescripcionCanal(ses->datos_com);
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      break;
  }
  CopiaTextoSesion(ses->descripcion, sizeof ses->descripcion, t.c_str());
}

LISTA_SESIONES* ListaSesiones() {
  return Lista().get();
}

void CreaListaSesiones() {
  if (!Lista()) Lista() = std::make_unique<LISTA_SESIONES>();
}

void LiberaListaSesiones() {
  Lista().reset();
}

int32_t NumeroSesiones() {
  return Lista() ? static_cast<int32_t>(Lista()->size()) : 0;
}

SESION_INT* CreaSesionSimulada(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo) {
  if (tipo != SES_SIMULACION && tipo != SES_EMULACION) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }
  auto ses = std::make_unique<SESION_INT>();
  ses->tipo = tipo;
  const CLineaComandos* linea = LineaComandosPrograma();
  const bool preasignados = linea != nullptr && linea->GetModelo() != nullptr && *linea->GetModelo() != '\0';
  ses->p_equipos = preasignados ? CreaEquiposSimuladosPreasignados(indices, ses.get())
                                : CreaEquiposSimuladosElegidos(indices, ses.get());
  if (ses->p_equipos == nullptr) return nullptr;
  PonNombreSesion(ses.get(), Traduce(tipo == SES_EMULACION ? "Emulación" : "Simulación"));
  DescripcionSesion(ses.get());
  ASERCION_TEXTO(Lista() != nullptr, "lista_sesiones != NULL");
  if (Lista()) Lista()->push_back(ses.get());
  return ses.release();
}

SESION_INT* CreaSesionDesdeDefinicion(const INSTALACION_SBS& sbs, int num_dirs, const uint8_t* mascara_dirs,
                                      uint8_t hilos) {
  auto ses = std::make_unique<SESION_INT>();
  PonNombreSesion(ses.get(), sbs.texto_subestacion);
  ses->tipo = static_cast<TIPO_SESION>(sbs.protocolo);
  // The copy's line handles are those of a closed line (AsaLinea).
  ses->datos_com = sbs.datos_com;
  ses->datos_com.modo_hilos = hilos;
  ses->datos_com.h_linea = 0;
  ses->datos_com.h_llamada = 0;
  ses->datos_com.ultimo_error = 0;
  DescripcionSesion(ses.get());
  switch (ses->tipo) {
    case SES_SIMULACION:
      ses->p_equipos = CreaEquiposSimuladosSesion(num_dirs, mascara_dirs, ses.get());
      break;
    case SES_PROCOME30:
      ses->p_equipos = OpenSesProc(num_dirs, mascara_dirs, ses.get());
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return nullptr;
  }
  if (ses->p_equipos == nullptr) return nullptr;
  ASERCION_TEXTO(Lista() != nullptr, "lista_sesiones != NULL");
  if (Lista()) Lista()->push_back(ses.get());
  return ses.release();
}

void CloseSes(SESION_INT* ses, int32_t motivo) {
  TrazaPrintf("CloseSes");
  if (ses == nullptr) return;
  switch (ses->tipo) {
    case SES_PROCOME30:
      if (motivo != COMMS_CONGELADA) CierraCanalDeComunicaciones(&ses->datos_com);
      CloseSesProc(ses);
      // What the devices handed out and no read gave yet stays with the
      // program: the user learns where it is.
      if (RespuestasGuardadas(&ses->datos_com) > 0) {
        MensajeBox("%s", Traduce(TEXTO_ENTORNO("La sesión se cierra con registros que el equipo entregó y aún no se "
                                               "han mostrado: la misma petición los dará en otra sesión al mismo "
                                               "equipo mientras el programa siga abierto")));
      }
      break;
    case SES_SIMULACION:
    case SES_EMULACION:
      CloseSesProc(ses);
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      break;
  }
  TrazaPrintf("CloseSes-2");
  if (Lista()) Lista()->remove(ses);
  TrazaPrintf("CloseSes-3");
  delete ses;
}

bool GetDevicePosibleComunicar(LOGICAL_DEVICE* p_LD, char* texto, std::size_t tam, bool* debida) {
  TrazaPrintf("GetDevicePosibleComunicar()");
  if (debida != nullptr) *debida = false;
  switch (DameTipoSesionLD(p_LD)) {
    case SES_SIMULACION:
      SiembraGeneradorUnaVez();
      return AleatorioUnoDe(2);
    case SES_PROCOME30:
      return PosibleComunicarProcome(p_LD, texto, tam, debida);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool CualquierLD(LOGICAL_DEVICE* /*p_LD*/) {
  return true;
}

void InstalaGestorSesiones() {
  GESTOR_SESIONES g;
  g.CreaListaSesiones = CreaListaSesiones;
  g.LiberaListaSesiones = LiberaListaSesiones;
  g.ListaSesiones = ListaSesiones;
  g.NumeroSesiones = NumeroSesiones;
  g.CloseSes = CloseSes;
  g.LDdeEquipo = DameLDP30;
  g.LiberaSinoptico = LiberaSinoptico;
  g.LiberaDatosTabulados = LiberaCopiaDatosTabulados;
  g.InicPerfiles = InicPerfilesProcome;
  g.InicConfiguraciones = InicConfiguracionesProcome;
  g.InicCPTs = InicCPTsProcome;
  g.InicCurvasUsuario = InicCurvasUsuarioProcome;
  FijaGestorSesiones(g);
}
