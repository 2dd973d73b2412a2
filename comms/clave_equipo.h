#pragma once
// The prompts for a device's password, or for a device user and password,
// when a device asks for a login and the password cache has nothing usable.
// The prompt itself is the UI host's (platform/ui_host.h); here are its
// texts, its limits and the copy into the cache's buffers. What the user
// types is never traced nor shown, and is wiped once copied.

#include <cstdint>
#include <string>

#include "platform/ui_host.h"

constexpr int MAX_CLAVE_SOLA = 8;     // a password alone
constexpr int MAX_USUARIO_EQUIPO = 32;
constexpr int MAX_CLAVE_USUARIO = 32;  // a password with a user

// Asks for the password (no user buffer: up to 8 characters) or for a user
// and a password (up to 32 each) of the device at `direccion`; the wording
// says that the last one was wrong unless this is the first prompt. On OK
// both buffers (128 bytes each) are cleared and filled with the typed texts
// in Windows-1252 and the result is true; a cancel leaves them untouched.
bool PeticionClaveEquipo(int direccion, uint8_t* clave, uint8_t* usuario, bool primera);

// Dialog 303: the password alone.
class CDlgClave {
 public:
  CDlgClave(platform::WindowHandle padre, int direccion, int maximo, bool primera, uint8_t* clave);
  // IDOK or IDCANCEL. A text that is too long is refused with a message and
  // asked again.
  int DoModal();
  // What the dialog shows.
  platform::PasswordPromptRequest Peticion() const;

 private:
  platform::WindowHandle padre_;
  int direccion_;
  int maximo_;
  bool primera_;
  uint8_t* clave_;
};

// Dialog 408: a user and a password.
class CDlgUsuarioYClave {
 public:
  CDlgUsuarioYClave(platform::WindowHandle padre, int direccion, int maximo_usuario, int maximo_clave, bool primera,
                    uint8_t* usuario, uint8_t* clave);
  int DoModal();
  platform::PasswordPromptRequest Peticion() const;

 private:
  platform::WindowHandle padre_;
  int direccion_;
  int maximo_usuario_;
  int maximo_clave_;
  bool primera_;
  uint8_t* usuario_;
  uint8_t* clave_;
};
