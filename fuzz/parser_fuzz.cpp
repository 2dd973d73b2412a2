// Feeds arbitrary bytes to the field readers that every text file of the
// program goes through (profiles, configurations, language and cache
// files), in an order the bytes choose: the first byte gives how many of the
// next bytes name readers, and the readers named are called in turn on the
// rest until it ends. Whatever the bytes, the readers must refuse or read,
// never overrun, and always move on or stop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Parser.h"
#include "fuzz/fuzz_comun.h"

namespace {

// Calls in a row that leave the stream where it was before the input ends:
// the order chosen may put a reader in front of a byte it never takes (a
// separator reader in front of a letter).
constexpr int kMaxSinAvance = 64;

void Llama(CFlujoTexto& f, uint8_t lector, int& linea) {
  int campo = 1;
  std::string texto;
  switch (lector % 16) {
    case 0:
      SaltaHastaDato(f, linea, SALTO_INICIO_LINEA);
      break;
    case 1:
      SaltaHastaDato(f, linea, SALTO_EN_LINEA);
      break;
    case 2:
      LeeCampo(f, texto, 64);
      break;
    case 3:
      LeeCampoTexto(f, texto, 256, linea, campo, MODO_SEPARADOR);
      break;
    case 4:
      LeeCampoOpcional(f, texto, 32, linea, campo);
      break;
    case 5: {
      char c = 0;
      LeeCampoCaracter(f, c, linea, campo, MODO_SIGUIENTE_LINEA);
      break;
    }
    case 6: {
      char c = 0;
      LeeCaracterNoBlanco(f, c);
      break;
    }
    case 7: {
      int32_t v = 0;
      LeeCampoEntero(f, v, -1000, 1000, linea, campo, MODO_SEPARADOR);
      break;
    }
    case 8: {
      int32_t v = 0;
      LeeEntero(f, v, INT32_MIN, INT32_MAX);
      break;
    }
    case 9: {
      float v = 0;
      LeeCampoDecimal(f, v, -1e6f, 1e6f, linea, campo, MODO_NADA);
      break;
    }
    case 10:
      CogeSeparador(f, linea, campo);
      break;
    case 11:
      HaySeparador(f);
      break;
    case 12:
      SaltaCampo(f);
      break;
    case 13: {
      if (LeeLineaDatos(f, texto, 128) > 0) {
        std::string nombre;
        std::string valor;
        SeparaNombreValor(texto.c_str(), nombre, 16, valor, 16);
        int32_t v = 0;
        TextoAEnteroAuto(valor.c_str(), v);
      }
      break;
    }
    case 14:
      // Positions outside the text are refused.
      if (f.Situa(-1) || f.Situa(f.Posicion() + (int64_t{1} << 40))) __builtin_trap();
      LeeCampo(f, texto, 2);
      break;
    default:
      LeeCampo(f, texto, 1);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  if (n == 0) return 0;
  const std::size_t num_lectores = datos[0] % 16 + 1;
  if (n < 1 + num_lectores) return 0;
  const uint8_t* lectores = datos + 1;
  const std::string_view texto(reinterpret_cast<const char*>(datos + 1 + num_lectores), n - 1 - num_lectores);

  CFlujoTexto f;
  f.AbreBytes(texto, "fuzz.txt");
  int linea = 1;
  int sin_avance = 0;
  for (std::size_t i = 0; sin_avance < kMaxSinAvance; ++i) {
    const int64_t antes = f.Posicion();
    const int c = f.Lee();
    if (c == CFlujoTexto::kFin) break;
    f.Devuelve(c);
    Llama(f, lectores[i % num_lectores], linea);
    // A reader gives back at most what it took.
    if (f.Posicion() < antes) __builtin_trap();
    sin_avance = f.Posicion() == antes ? sin_avance + 1 : 0;
  }
  if (linea < 1 || f.LineaActual() < 1) __builtin_trap();
  entorno.Olvida();
  return 0;
}
