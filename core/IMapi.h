#pragma once
// One mail handed to the user's mail program (xdg-email): its compose window
// opens with the recipients, subject, body and attachments filled in, and the
// user sends it from there. Each object finds the mail program itself when it
// is made; objects share nothing.

#include <string>
#include <vector>

// The program's texts for a missing mail program, an unusable one and a mail
// that could not be handed over.
constexpr int IDS_CORREO_NO_DISPONIBLE = 61840;
constexpr int IDS_CORREO_NO_VALIDO = 61841;
constexpr int IDS_CORREO_FALLO_ENVIO = 61842;

class CIMapi {
 public:
  // Failures of the object, as Error() gives them.
  static constexpr int kSinError = 0;
  static constexpr int kErrorCarga = 1;
  static constexpr int kErrorFuncion = 2;
  static constexpr int kErrorPara = 3;
  static constexpr int kErrorCopia = 4;
  static constexpr int kErrorAdjunto = 5;

  CIMapi();
  ~CIMapi() = default;
  CIMapi(const CIMapi&) = delete;
  CIMapi& operator=(const CIMapi&) = delete;

  bool Para(const char* direccion);
  bool Copia(const char* direccion);
  // titulo (the name the mail program shows) may be null.
  bool Adjunta(const char* path, const char* titulo);
  // The last failure; reading it clears it.
  int Error();
  // True when the mail program took the mail. The recipients and the
  // attachments are dropped afterwards either way.
  bool Envia(unsigned long reservado = 0);

  // Set by the caller before Envia.
  std::string asunto;
  std::string cuerpo;

  // The mail program found when the object was made; empty when none.
  const std::string& Programa() const { return programa_; }
  // Where in the body each attachment stands: one blank per attachment is
  // added to the body by Envia.
  const std::vector<std::size_t>& PosicionesAdjuntos() const { return posiciones_; }

 private:
  struct Destinatario {
    int clase = 0;  // 1 to, 2 copy
    std::string nombre;
  };
  struct Adjunto {
    std::string path;
    std::string titulo;
  };

  std::vector<Destinatario> destinatarios_;
  std::vector<Adjunto> adjuntos_;
  std::vector<std::size_t> posiciones_;
  std::string programa_;
  int error_ = kSinError;
};

// True when a mail program (xdg-email) is on the path; asked once.
bool HayCorreoMAPI();

// The windows of the program are disabled while the mail program runs: the
// window layer installs what does it (true on entry, false on the way out).
using BloqueoVentanasCorreo = void (*)(bool bloquea);
void FijaBloqueoVentanasCorreo(BloqueoVentanasCorreo bloqueo);

// The full path of an executable found on PATH, or empty.
std::string BuscaEnPath(const char* nombre);
