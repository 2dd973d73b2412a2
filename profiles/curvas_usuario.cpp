/*
 * Loads a user curve file into a byte buffer and takes from it the name the curve is registered
 * under. The file's length is measured first, then the device kind picks the reader, a fixed
 * record or a run of points; with the kind unknown, the length picks it. Failures are reported
 * where they are found and come back as -1, so a caller must not use the buffer then. Otherwise
 * the 0 or 1 returned tells which layout the buffer holds, and the name lookup needs it to know
 * where the text starts.
 */
#include "profiles/curvas_usuario.h"

#include <cstdio>
#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/tipos.h"
#include "platform/read_regular.h"

namespace {

// Sizes go into the messages through %d, so a length over INT32_MAX is shown as INT32_MAX.
int Entero(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

// The text at offset in the bytes, up to its terminator or their end.
std::string TextoEn(const std::vector<uint8_t>& bytes, std::size_t offset) {
  if (offset >= bytes.size()) return {};
  const auto* inicio = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(inicio, strnlen(inicio, bytes.size() - offset));
}

int LeeRegistro(std::FILE* fp, const std::string& path, std::vector<uint8_t>& buffer, bool comprueba) {
  buffer.assign(kTamRegistroCurva, 0);
  if (std::fread(buffer.data(), 1, buffer.size(), fp) != buffer.size()) {
    MensajeBox(TraduceFormato("No se lee el registro del fichero %s"), path.c_str());
    MensajeUltimoError(__FILE__, __LINE__, true);
    return -1;
  }
  // With comprueba false the size alone has chosen this reader, so signature and version are left
  // unread.
  if (!comprueba) return 0;
  // The fourth byte must be zero, so "CRVX" fails although its first three letters match.
  if (buffer[3] != 0 || CompararNSinMayusculas(reinterpret_cast<const char*>(buffer.data()), "CRV", 3) != 0) {
    MensajeBox(TraduceFormato("No se lee \"crv\" en el fichero %s"), path.c_str());
    return -1;
  }
  const int32_t version = LeeEntero32(buffer.data() + 4);
  if (version < 1) {
    MensajeBox(TraduceFormato("Version no válida en el fichero %s"), path.c_str());
    return -1;
  }
  return 0;
}

int LeePuntos(std::FILE* fp, const std::string& path, int64_t longitud, std::vector<uint8_t>& buffer) {
  // The division drops an odd last byte: 159 bytes give 129 / 2 = 64 points, as 158 do. Lengths
  // under 30 need their own test, since 29 would give n = 0 and pass as a multiple of 64.
  const int64_t n = (longitud - kCabeceraPuntosCurva) / 2;
  if (longitud < kCabeceraPuntosCurva || n % 64 != 0) {
    MensajeBox(TraduceFormato("Tamaño de fichero erróneo:%s (%d)"), path.c_str(), Entero(longitud));
    return -1;
  }
  buffer.assign(static_cast<std::size_t>(2 * n), 0);
  if (std::fread(buffer.data(), 1, buffer.size(), fp) != buffer.size()) {
    MensajeBox(TraduceFormato("No se lee el registro del fichero %s"), path.c_str());
    MensajeUltimoError(__FILE__, __LINE__, true);
    buffer.clear();
    return -1;
  }
  return 1;
}

}  // namespace

int LeeFicheroCurvaUsuario(const std::string& path, std::vector<uint8_t>& buffer, int32_t tipo_equipo) {
  std::FILE* fp = platform::OpenRegularFileForReading(path.c_str(), "rb");
  if (fp == nullptr) {
    MensajeBox(TraduceFormato("No se abre el fichero %s"), path.c_str());
    MensajeUltimoError(__FILE__, __LINE__, true);
    return -1;
  }
  int64_t longitud = -1;
  if (::fseeko(fp, 0, SEEK_END) == 0) longitud = ::ftello(fp);
  if (longitud < 0 || ::fseeko(fp, 0, SEEK_SET) != 0) longitud = -1;
  int resultado = -1;
  if (longitud < 0) {
    MensajeUltimoError(__FILE__, __LINE__, true);
  } else if (tipo_equipo == TIPO_SEF || tipo_equipo == TIPO_XUM) {
    if (longitud != kTamRegistroCurva) {
      MensajeBox(TraduceFormato("Tamaño de fichero erróneo:%s (%d/%d)"), path.c_str(), Entero(longitud),
                 kTamRegistroCurva);
    } else {
      resultado = LeeRegistro(fp, path, buffer, true);
    }
  } else if (tipo_equipo == TIPO_HAZ || tipo_equipo == TIPO_PUQ) {
    resultado = LeePuntos(fp, path, longitud, buffer);
  } else if (tipo_equipo == kTipoEquipoDesconocido) {
    // The two forms cannot be confused: 1067 bytes taken as points would give 1037 / 2 = 518,
    // which is no multiple of 64.
    resultado = longitud == kTamRegistroCurva ? LeeRegistro(fp, path, buffer, false)
                                              : LeePuntos(fp, path, longitud, buffer);
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
  std::fclose(fp);
  return resultado;
}

bool LeeNombreCurvaUsuario(const std::string& path, std::string& nombre) {
  std::vector<uint8_t> buffer;
  const int tipo = LeeFicheroCurvaUsuario(path, buffer, kTipoEquipoDesconocido);
  if (tipo == -1) return false;
  if (tipo != 0 && tipo != 1) {
    ASERCION_TEXTO(false, "tipo_equipo == -1");
    return false;
  }
  nombre = TextoEn(buffer, tipo == 0 ? kOffsetNombreRegistroCurva : 0);
  return true;
}
