/*
 * Prompts the user for a device's login and hands the typed texts over in the device's character
 * set. PeticionClaveEquipo picks one of two dialogs by whether it gets a user buffer. Each dialog
 * builds its request once, then asks the UI host in a loop until the texts convert and fit or the
 * user cancels. The caller's buffers are written only after every field has passed, so a refused
 * text or a cancel changes nothing in them.
 */
#include "comms/clave_equipo.h"

#include <cstring>

#include "comms/CtlClave.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/text_encoding.h"

namespace {

// The writes go through a volatile pointer because the compiler could drop plain stores to a
// string about to be cleared. The loop must come before clear(), which sets the size to 0.
void Borra(std::string* texto) {
  volatile char* p = texto->data();
  for (std::size_t i = 0; i < texto->size(); ++i) p[i] = 0;
  texto->clear();
}

// The typed text as the device gets it, in Windows-1252. False with a
// message when it does not fit or holds characters the device cannot take;
// the dialog then stays open.
bool ConvierteTexto(std::string_view tecleado, bool mas_largo, int maximo, const char* formato_largo,
                    std::string* salida) {
  bool sin_perdida = true;
  *salida = platform::Utf8ToCp1252(tecleado, &sin_perdida);
  // The limit counts Windows-1252 octets, not UTF-8 ones: "ñ" is two octets as typed but one here,
  // so eight of them fit a limit of 8. Length is tested first, so a text that is both too long and
  // not convertible gets only this message.
  if (mas_largo || salida->size() > static_cast<std::size_t>(maximo)) {
    Borra(salida);
    MensajeBox(TraduceFormato(formato_largo), maximo);
    return false;
  }
  if (!sin_perdida) {
    Borra(salida);
    MensajeBox("%s", Traduce("El texto tiene caracteres que el equipo no admite"));
    return false;
  }
  return true;
}

void Copia(uint8_t* destino, std::string* texto) {
  // Zeroing the whole buffer leaves nothing of a longer earlier password behind a shorter new one.
  // The source string is wiped as well, so the caller finds it empty afterwards.
  std::memset(destino, 0, TAM_CLAVE_EQUIPO);
  std::memcpy(destino, texto->data(), texto->size() < TAM_CLAVE_EQUIPO ? texto->size() : TAM_CLAVE_EQUIPO);
  Borra(texto);
}

std::string Titulo(int direccion) {
  return Formato("%s: %d", Traduce("Dirección"), direccion);
}

}  // namespace

CDlgClave::CDlgClave(platform::WindowHandle padre, int direccion, int maximo, bool primera, uint8_t* clave)
    : padre_(padre), direccion_(direccion), maximo_(maximo), primera_(primera), clave_(clave) {}

platform::PasswordPromptRequest CDlgClave::Peticion() const {
  platform::PasswordPromptRequest p;
  p.owner = padre_;
  p.title = Titulo(direccion_);
  p.ask_user = false;
  // One translation at a time: each result lasts until the next call.
  if (!primera_) {
    p.password_label = Traduce("Clave errónea");
  }
  p.password_label += "\n";
  p.password_label += Traduce("Introduzca la clave");
  p.password_label += "\n";
  return p;
}

int CDlgClave::DoModal() {
  // The wording depends on primera_ alone: a text refused here for its length or characters is
  // asked again under the same labels.
  const platform::PasswordPromptRequest peticion = Peticion();
  for (;;) {
    platform::PasswordPromptAnswer respuesta;
    if (platform::CurrentUiHost().AskPassword(peticion, &respuesta) != IDOK) return IDCANCEL;
    std::string clave;
    if (!ConvierteTexto(respuesta.password.view(), respuesta.password.longer(), maximo_,
                        TEXTO_ENTORNO("La clave permite un máximo de %d caracteres"), &clave)) {
      continue;
    }
    Copia(clave_, &clave);
    TrazaPrintf("clave=%s", "*");
    return IDOK;
  }
}

CDlgUsuarioYClave::CDlgUsuarioYClave(platform::WindowHandle padre, int direccion, int maximo_usuario,
                                     int maximo_clave, bool primera, uint8_t* usuario, uint8_t* clave)
    : padre_(padre),
      direccion_(direccion),
      maximo_usuario_(maximo_usuario),
      maximo_clave_(maximo_clave),
      primera_(primera),
      usuario_(usuario),
      clave_(clave) {}

platform::PasswordPromptRequest CDlgUsuarioYClave::Peticion() const {
  platform::PasswordPromptRequest p;
  p.owner = padre_;
  p.title = Titulo(direccion_);
  p.ask_user = true;
  if (!primera_) p.user_label = Traduce("Error");
  p.user_label += "\n\n";
  p.user_label += Traduce("Usuario");
  p.user_label += ":\n";
  p.password_label = "\n\n";
  p.password_label += Traduce("Clave");
  p.password_label += ":\n";
  return p;
}

int CDlgUsuarioYClave::DoModal() {
  const platform::PasswordPromptRequest peticion = Peticion();
  for (;;) {
    platform::PasswordPromptAnswer respuesta;
    if (platform::CurrentUiHost().AskPassword(peticion, &respuesta) != IDOK) return IDCANCEL;
    std::string usuario;
    std::string clave;
    if (!ConvierteTexto(respuesta.user.view(), respuesta.user.longer(), maximo_usuario_,
                        TEXTO_ENTORNO("El usuario permite un máximo de %d caracteres"), &usuario)) {
      continue;
    }
    if (!ConvierteTexto(respuesta.password.view(), respuesta.password.longer(), maximo_clave_,
                        TEXTO_ENTORNO("La clave permite un máximo de %d caracteres"), &clave)) {
      // The user name was already converted and will not reach Copia, which would have wiped it.
      // Both fields are then asked again.
      Borra(&usuario);
      continue;
    }
    // Copying waits until both texts are valid, so the buffers never pair a new user with an old
    // password.
    Copia(usuario_, &usuario);
    Copia(clave_, &clave);
    TrazaPrintf("usuario=%s", "*");
    TrazaPrintf("clave=%s", "*");
    return IDOK;
  }
}

bool PeticionClaveEquipo(int direccion, uint8_t* clave, uint8_t* usuario, bool primera) {
  if (usuario != nullptr) {
    TrazaPrintf("PeticionUsuarioYClave()");
    CDlgUsuarioYClave dlg(platform::kNoWindow, direccion, MAX_USUARIO_EQUIPO, MAX_CLAVE_USUARIO, primera, usuario,
                          clave);
    const bool ok = dlg.DoModal() == IDOK;
    TrazaPrintf(ok ? "PeticionUsuarioYClave() sale con OK" : "PeticionUsuarioYClave() sale con CANCEL");
    return ok;
  }
  TrazaPrintf("PeticionSoloClave()");
  CDlgClave dlg(platform::kNoWindow, direccion, MAX_CLAVE_SOLA, primera, clave);
  const bool ok = dlg.DoModal() == IDOK;
  TrazaPrintf(ok ? "PeticionSoloClave() sale con OK" : "PeticionSoloClave() sale con CANCEL");
  return ok;
}
