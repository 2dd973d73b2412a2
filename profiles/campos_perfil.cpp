/*
 * Reads single fields of a profile line. The std::string form of LeeTextoPrc reads and cleans the
 * text, and the other text readers go through it, so translation, length check and copy work on
 * cleaned text. The callers' linea and campo pass through to the base readers, while
 * HayParteOpcional and SaltaRestoLinea deal with what follows a field.
 */
#include "profiles/campos_perfil.h"

#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/text_encoding.h"

bool LeeTextoPrc(CFlujoTexto& f, std::string& texto, int& linea, int& campo, int modo, Arroba arroba) {
  if (!LeeCampoTexto(f, texto, kTamCampoPerfil, linea, campo, modo)) return false;
  LimpiaTextoPerfil(texto, arroba);
  return true;
}

bool LeeTextoPrc(CFlujoTexto& f, char* destino, std::size_t tam, int& linea, int& campo, int modo, Arroba arroba) {
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, modo, arroba)) return false;
  CopiaTextoCampo(destino, tam, texto);
  return true;
}

bool LeeTextoTraducidoPrc(CFlujoTexto& f, char* destino, std::size_t tam, int& linea, int& campo, int modo,
                          Diccionario diccionario) {
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, modo)) return false;
  const char* traducido = diccionario == Diccionario::Datos ? TraduceDato(texto.c_str()) : Traduce(texto.c_str());
  // Without a translation the text read is kept.
  CopiaTextoCampo(destino, tam, traducido != nullptr ? traducido : texto.c_str());
  return true;
}

bool LeeAcronimoPrc(CFlujoTexto& f, char (&destino)[96], int& linea, int& campo, int modo) {
  std::string texto;
  if (!LeeTextoPrc(f, texto, linea, campo, modo)) return false;
  // A long acronym is only reported; it is still copied and the read succeeds.
  if (platform::Utf8Length(texto) > kMaxCaracteresAcronimo) {
    MensajeFicheroLinea(__FILE__, __LINE__, "acronimo muy largo:%s", texto.c_str());
  }
  CopiaTextoCampo(destino, texto);
  return true;
}

int HayParteOpcional(CFlujoTexto& f, int linea, int campo) {
  int c;
  do {
    c = f.Lee();
  } while (c == ' ' || c == '\t');
  if (c == CFlujoTexto::kFin) {
    MensajeBoxId(IDS_FIN_FICHERO_INESPERADO);
    AvisoLineaCampo(linea, campo);
    return -1;
  }
  if (c == ',') return 1;
  if (c == '#' || c == '\n' || c == '\r') {
    // Put back so that a following SaltaRestoLinea still sees the line end or '#'.
    f.Devuelve(c);
    return 0;
  }
  MensajeLineaCampo(linea, campo, Traduce("Caracter no esperado"));
  return -1;
}

bool SaltaRestoLinea(CFlujoTexto& f, int& linea, int campo) {
  return SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, campo);
}

bool LeePrimerCampoBloque(CFlujoTexto& f, UBICACION_BLOQUE bloque, std::string& texto, Arroba arroba) {
  int linea = 0;
  int campo = 1;
  if (!SituaEnBloque(f, bloque, linea)) return false;
  // MODO_NADA leaves the stream right after the field; the counters are local and lost on return.
  return LeeTextoPrc(f, texto, linea, campo, MODO_NADA, arroba);
}
