/*
 * Tests how a protocol error record, ERROR_P30, becomes the texts shown to the user: one main text
 * and five detail slots. FormateaErrorProtocolo does the formatting, MuestraErrorProtocolo shows
 * the result in a message box, and TextoErrorProtocolo returns it as two strings and also updates
 * the device's communication state or calls the installed event handler. Records are built by hand
 * with Error, or noted with AnotaErrorP30 in the one shared record that ObtenErrorP30 returns and
 * TextoErrorProtocolo reads. That record and the handler outlive a test, so the fixture resets
 * both before and after each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/text_encoding.h"
#include "profiles/textos_error_p30.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::EscribeWindows;
using Detalles = std::vector<std::string>;  // the five detail slots, in order

// Builds a record without touching the shared one, so a table can hold many at once.
ERROR_P30 Error(int codigo, int valor = 0, int d1 = 0, int d2 = 0, int d3 = 0, const char* texto = "") {
  ERROR_P30 e;
  e.codigo = codigo;
  e.hay_error = 1;
  e.valor = valor;
  e.detalle[0] = d1;
  e.detalle[1] = d2;
  e.detalle[2] = d3;
  // The text goes through "%s" so that a percent sign in it stays text, and the size bound cuts a
  // long one to the field and still ends it with a null.
  std::snprintf(e.texto, sizeof e.texto, "%s", texto);
  return e;
}

// Copies the fixed array into a vector so that one comparison covers all five slots, the empty
// ones included, and a failure prints them together.
Detalles SlotsDe(const TEXTOS_ERROR_P30& t) {
  return Detalles(std::begin(t.detalles), std::end(t.detalles));
}

class TextosErrorP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
    // With no handler installed, TextoErrorProtocolo changes status_comms itself, which is what
    // the state tests rely on.
    FijaManejadorEventoComms(nullptr);
    ld_ = CreaLD();
    ASSERT_NE(ld_, nullptr);
  }
  void TearDown() override {
    LiberaLD(ld_);
    // Resetting here as well keeps a handler or record left by one test from reaching tests that
    // do not use this fixture.
    FijaManejadorEventoComms(nullptr);
    LimpiaErrorP30();
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

// Walks codes 0 to 57, then the two answer codes marked NOSACAR, then codes just outside the
// table. 58 is the first number past its end and -1 the one before its start; both must give an
// empty text instead of reading beyond the table.
TEST_F(TextosErrorP30, EveryCodeHasItsMainText) {
  struct Caso {
    int codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {0, "Error, no se ha completado la tarea"},
      {1, "No hay conexión"},
      {2, "No se ha iniciado la clase"},
      {3, "No se ha encontrado el identificador de inicio de sección procome en el perfil"},
      {4, "Dato no esperado en la lectura del perfil"},
      {5, "Un ajuste estandar de equipo no tiene asociado un ajuste procome."},
      {6, "Se ha pedido un ajuste que no existe en el equipo."},
      {7, "No se han podido extraer los datos de un ajuste"},
      {8, "Tipo de dato de tamaño variable superior al tamaño de grupo"},
      {9, "Error en la petición del conjunto de ajustes"},
      {10, "No se han recibido todos los ajustes pedidos"},
      {11, "Definición errónea del tamaño de un tipo de datos CpiSuc"},
      {12, "El Identificador del tipo de dato no puede ser reconocido"},
      {13, "Error en la conversión Local a Remoto"},
      {14, "Función de conversión no encontrada"},
      {15, "Error en la conversión Remoto a Local"},
      {16, "Error interno"},
      {17, "Lógica calculada supera los 64K"},
      {18, "La lógica recibida no sigue la estructura esperada"},
      {19, "Constante no definida en la lógica"},
      {20, "Error en la petición de estado."},
      {21, "Error en la petición de la tabla de ajustes activa."},
      {22, "No se ha encontrado el estado pedido en el equipo"},
      {23, "Orden no ejecutada"},
      {24, "Error en la petición de sincronización del reloj."},
      {25, "Error en la petición de cambio de tabla de ajustes activa"},
      {26, "No se ha encontrado la orden pedida en el equipo"},
      {27, "No se encuentra el suceso o histórico en el equipo"},
      {28, "Petición de sucesos incompatible"},
      {29, "Error en la petición de sucesos."},
      {30, "No se encuentra la tabla de conversión adecuada para el suceso"},
      {31, "Error en sucesos al convertir de PPR0 a Local"},
      {32, "Sucesos: no se puede convertir de PPRi a PPR0"},
      {33, "Petición de históricos incompatible"},
      {34, "Error en la petición de históricos"},
      {35, "Error en históricos al convertir de PPR0 a Local"},
      {36, "Históricos: no se puede convertir PPRi a PPR0"},
      {37, "Petición de faltas incompatible"},
      {38, "Error en la petición de faltas"},
      {39, "Error en faltas al convertir de PPR0 a Local"},
      {40, "Faltas: no se puede convertir de PPRi a PRP0"},
      {41, "Error al convertir la magnitud no estandar"},
      {42, "Oscilo no encontrado"},
      {43, "Error en la petición de oscilos"},
      {44, "Error en la petición de descriptores de oscilos"},
      {45, "Error en la conversión de magnitudes de históricos"},
      {46, "Error en la conversión de magnitudes de sucesos"},
      {47, "Error en la conversión de magnitudes de faltas"},
      {48, "Error en la conversión de señales en faltas"},
      {49, "Curva de usuario no válida"},
      {50, "Error al enviar el fichero compilado de la configuración"},
      {51, "Error al enviar el fichero de la configuración"},
      {52, "El relé no va a actualizar la configuración"},
      {53, "Error en la petición de relaciones de transformación"},
      {54, "Error en el envío del fichero de idiomas al relé"},
      {55, "Falla orden imprimir oscilo"},
      {56, "Falla orden borrar oscilo"},
      {57, "El equipo no acepta el oscilo"},
      // Device answer codes after which nothing is shown.
      {204, "NOSACAR"},
      {207, "NOSACAR"},
      // Codes without a text.
      {99, ""},
      {58, ""},
      {-1, ""},
      {203, ""},
  };
  // Ties the list above to the size of the table: the loop checks only the rows written here, so a
  // new code must stop the test until it gets a row.
  ASSERT_EQ(NUM_CODIGOS_ERROR_P30, 58);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    // Numbers given with a code that has no detail texts are ignored.
    const TEXTOS_ERROR_P30 t = FormateaErrorProtocolo(Error(c.codigo, 3, 4, 5, 6, "ERR_X, (Lin=9)"), false);
    EXPECT_EQ(t.principal, c.texto);
    EXPECT_EQ(SlotsDe(t), Detalles(5));
  }
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{}) << "every text is in the string table";
}

// Slot 0 comes from valor, slots 1 to 3 from the three details and slot 4 from the text, each only
// if the code has a format for it. Code 18 with 7, 2, -3, 99 and "AJ_L" shows 7, 2, -3 and AJ_L
// and drops the 99.
TEST_F(TextosErrorP30, CodeRowsFormatTheirDetailLines) {
  struct Caso {
    ERROR_P30 error;
    Detalles detalles;
  };
  // A closing (Lin=number) is removed together with the comma and blanks before it, so
  // "2-Conjunto=3, Grupo=4,  (Lin=12)" ends at Grupo=4 and its inner comma stays. "(Lin=x)" has no
  // number and is kept whole.
  const Caso casos[] = {
      {Error(5, 0, 0, 0, 0, "AJ_TEMP"), {"", "", "", "", "Ajuste: AJ_TEMP"}},
      {Error(6, 0, 0, 0, 0, "AJ_TEMP"), {"", "", "", "", "Ajuste: AJ_TEMP"}},
      {Error(7, 0, 0, 0, 0, "AJ_TEMP"), {"", "", "", "", "Ajuste: AJ_TEMP"}},
      // The program's place that recorded the error is no user's word.
      {Error(7, 0, 0, 0, 0, "ARR_REMOTO, (Lin=599)"), {"", "", "", "", "Ajuste: ARR_REMOTO"}},
      {Error(5, 0, 0, 0, 0, "2-Conjunto=3, Grupo=4,  (Lin=12)"), {"", "", "", "", "Ajuste: 2-Conjunto=3, Grupo=4"}},
      {Error(5, 0, 0, 0, 0, "AJ (Lin=x)"), {"", "", "", "", "Ajuste: AJ (Lin=x)"}},
      {Error(8, 1, 12, 8, 0, "AJ_LOG"), {"", "Tamaño tipo de dato: 12", "Tamaño grupo: 8", "", "Ajuste: AJ_LOG"}},
      {Error(9, 0, 3, 40), {"", "Conjunto: 3", "Nº unidades y grupos pedidos: 40", "", ""}},
      {Error(12, 0, 0, 0, 0, "0x2A"), {"", "", "", "", "Dato: 0x2A"}},
      {Error(13, 5, 0, 0, 0, "AJ_X"), {"Error desconocido", "", "", "", ""}},
      {Error(14, 0, 0, 0, 0, "CONV_7"), {"", "", "", "", "Función de conversión: CONV_7"}},
      {Error(16, 0, 10, 12), {"", "Grupos reservados: 10", "Grupos necesarios: 12", "", ""}},
      {Error(17, 0, 70000), {"", "Tamaño: 70000", "", "", ""}},
      {Error(18, 7, 2, -3, 99, "AJ_L"),
       {"Identificador lógico: 7", "Id. tipo local: 2", "Id. tipo remoto: -3", "", "Ajuste: AJ_L"}},
      {Error(22, 0, 0, 0, 0, "EST_1"), {"", "", "", "", "Estado: EST_1"}},
      {Error(26, 0, 0, 0, 0, "ORD_1"), {"", "", "", "", "Orden :ORD_1"}},
      {Error(27, 0, 0, 0, 0, "SUC_1"), {"", "", "", "", "Suceso o histórico: SUC_1"}},
      {Error(30, 2, 5, 8, 0, "ERR_CONVERSIONDESUCESONOENCONTRADA, (Lin=77)"),
       {"Registro: 2", "Bit de activación: 5", "Nº de elementos de la tabla de conversión: 8", "",
        "LINE:ERR_CONVERSIONDESUCESONOENCONTRADA"}},
      {Error(32, 0, 4), {"", "PPR: 4", "", "", ""}},
      {Error(36, 0, 5), {"", "PPR: 5", "", "", ""}},
      {Error(40, 0, 6), {"", "PPR: 6", "", "", ""}},
      {Error(41, 31, 1, 2, 0, "MAG"), {"Id. de magnitud: 31", "Id. tipo local: 1", "Id. tipo remoto: 2", "", ""}},
      // A '%' in the record's text is text, never a conversion.
      {Error(5, 0, 0, 0, 0, "AJ_%s%n"), {"", "", "", "", "Ajuste: AJ_%s%n"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error.codigo);
    EXPECT_EQ(SlotsDe(FormateaErrorProtocolo(c.error)), c.detalles);
  }
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
}

// For codes 4, 13 and 15 valor picks the row of detail formats, and for events and faults one
// detail must match as well. Error(4, 3, 0, 3, 6) takes the events rows through valor 3, and its
// first detail, 0, picks the procome zone. That 0 is used up as a selector, so slot 1 stays empty
// while 3 and 6 become the PPR and field lines. If no row matches, slot 0 says "Error desconocido"
// and the other four stay empty, even when the record has a text.
TEST_F(TextosErrorP30, DetailTableRowsByValueAndMatchedDetail) {
  const std::string desconocido = "Error desconocido";
  struct Caso {
    const char* nombre;
    ERROR_P30 error;
    Detalles detalles;
  };
  const Caso casos[] = {
      {"profile settings", Error(4, 1, 2, 5, 9),
       {"Lectura de ajustes del protocolo.", "Conjunto: 2", "Grupo: 5", "Orden del ajuste: 9", ""}},
      {"profile states", Error(4, 2, 17), {"Lectura de estado del protocolo", "Número del estado: 17", "", "", ""}},
      {"events, first detail 0 picks the procome zone", Error(4, 3, 0, 3, 6),
       {"Lectura de sucesos (zona de sucesos procome)", "", "PPR: 3", "Nº del campo: 6", ""}},
      {"events, first detail 1 picks the conversion zone", Error(4, 3, 1, 6, 8),
       {"Lectura de sucesos (zona de tabla de conversión)", "", "Nº del campo: 6", "", ""}},
      {"events, a first detail no row matches", Error(4, 3, 2, 6, 8), {desconocido, "", "", "", ""}},
      // The matching column of the later historical-records row holds a text
      // number (564); a detail of that number must not pick that row.
      {"events never match a later row of another value", Error(4, 3, 564, 6, 8), {desconocido, "", "", "", ""}},
      {"historical records", Error(4, 4, 2, 11), {"Lectura de históricos", "PPR: 2", "Nº del campo: 11", "", ""}},
      {"device settings", Error(4, 5, 301), {"Lectura de ajustes de equipo", "Nº del ajuste: 301", "", "", ""}},
      {"device states", Error(4, 6, 44), {"Lectura de estado de equipo", "Número del estado: 44", "", "", ""}},
      {"device orders", Error(4, 7, 3), {"Lectura de orden de equipo", "Nº del orden: 3", "", "", ""}},
      {"device events", Error(4, 8, 12), {"Lectura de sucesos de equipo", "Nº del suceso: 12", "", "", ""}},
      {"device historical records", Error(4, 9, 13),
       {"Lectura de históricos de equipo", "Nº del histórico: 13", "", "", ""}},
      {"value without a row", Error(4, 10, 1, 2, 3), {desconocido, "", "", "", ""}},
      {"faults, second detail 0 picks the record definition", Error(4, 11, 7, 0, 4),
       {"Lectura de faltas del protocolo (definición del registro)", "PPR: 7", "", "Nº del campo: 4", ""}},
      {"faults, second detail 1 picks the fault units", Error(4, 11, 7, 1, 4),
       {"Lectura de faltas del protocolo (unidades de falta)", "PPR: 7", "", "Nº del campo: 4", ""}},
      {"faults, a second detail no row matches", Error(4, 11, 7, 2, 4), {desconocido, "", "", "", ""}},
      {"device faults", Error(4, 12, 5), {"Lectura de faltas del equipo", "Nº de la falta: 5", "", "", ""}},
      {"local to remote, simple", Error(13, 0, 3, 4, 0, "AJ_A"),
       {"Conversión sencilla", "Id. tipo local: 3", "Id. tipo remoto: 4", "", "Ajuste: AJ_A"}},
      {"local to remote, function", Error(13, 1, 3, 4, 0, "AJ_A"),
       {"Función de conversión", "Id. tipo local: 3", "Id. tipo remoto: 4", "", "Ajuste: AJ_A"}},
      {"remote to local, simple", Error(15, 0, 5, 6, 0, "AJ_B"),
       {"Conversión sencilla", "Id. tipo local: 5", "Id. tipo remoto: 6", "", "Ajuste: AJ_B"}},
      {"remote to local, function", Error(15, 1, 5, 6, 0, "AJ_B"),
       {"Función de conversión", "Id. tipo local: 5", "Id. tipo remoto: 6", "", "Ajuste: AJ_B"}},
      {"an unknown value stops before the setting line", Error(15, 2, 5, 6, 0, "AJ_B"),
       {desconocido, "", "", "", ""}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TEXTOS_ERROR_P30 t = FormateaErrorProtocolo(c.error);
    EXPECT_EQ(SlotsDe(t), c.detalles);
    // The main text depends on the code alone, so it must be there even when the detail row is
    // unknown.
    EXPECT_FALSE(t.principal.empty());
  }
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
}

// The box joins the main text and the filled slots with line breaks between them and none at the
// end. Codes 204 and 207 give no box at all, while a code without a text gives an empty one.
TEST_F(TextosErrorP30, MessageBoxShowsTheMainTextAndEachDetailOnItsLine) {
  struct Caso {
    const char* nombre;
    ERROR_P30 error;
    std::vector<std::string> cajas;
  };
  ERROR_P30 anotado;
  // The arguments are the code, the place in the source, valor and the first two details. No text
  // is passed, yet the expected box ends with the name of the code, so noting the error stores
  // that name; the 77 is not shown.
  AnotaErrorP30(ERR_CONVERSIONDESUCESONOENCONTRADA, 77, 2, 5, 8);
  // Copied because the shared record is overwritten by the next note, while the table needs its
  // own record.
  anotado = *ObtenErrorP30();
  const Caso casos[] = {
      {"event conversion", anotado,
       {"No se encuentra la tabla de conversión adecuada para el suceso\nRegistro: 2\nBit de activación: 5\n"
        "Nº de elementos de la tabla de conversión: 8\nLINE:ERR_CONVERSIONDESUCESONOENCONTRADA"}},
      {"empty slots leave no blank line", Error(4, 3, 1, 6, 8),
       {"Dato no esperado en la lectura del perfil\nLectura de sucesos (zona de tabla de conversión)\nNº del campo: 6"}},
      {"no connection", Error(ERR_NOCONEXION), {"No hay conexión"}},
      {"answer code 204 shows nothing", Error(204), {}},
      {"answer code 207 shows nothing", Error(207, 1, 2, 3), {}},
      // The caller relies on the box to tell that the request failed.
      {"a code without a text still shows a box", Error(99), {""}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Boxes pile up in the host, and the whole list is compared, so each row must start from none.
    host().Clear();
    MuestraErrorProtocolo(&c.error);
    EXPECT_EQ(TextosCajas(), c.cajas);
    for (const auto& caja : host().boxes()) {
      EXPECT_EQ(caja.caption, NombreAplicacion());
      // Only this bit is checked, so the icon and buttons of the box may change without breaking
      // the test.
      EXPECT_NE(caja.style & MB_SYSTEMMODAL, 0u);
    }
  }
}

// Code 1 means nobody answered and sets COMMS_MAL, whatever the state was. The other codes tried
// here, even those without a text, mean that the device replied, so a failed or suspended one
// returns to COMMS_BIEN. A device in COMMS_EMULA is the exception and keeps its state on code 1.
TEST_F(TextosErrorP30, DeviceErrorTextMarksTheCommunicationState) {
  struct Caso {
    const char* nombre;
    int codigo;
    int valor, d1, d2;
    int32_t estado_antes;
    const char* texto;
    // Here each detail line ends in a line break, the last one too, so a single detail gives "PPR:
    // 4\n". The message box differs: it puts breaks only between lines.
    const char* detalle;
    int32_t estado_despues;
  };
  const Caso casos[] = {
      {"no connection fails a communicating device", 1, 0, 0, 0, COMMS_BIEN, "No hay conexión", "", COMMS_MAL},
      {"no connection leaves a failed device failed", 1, 0, 0, 0, COMMS_MAL, "No hay conexión", "", COMMS_MAL},
      {"no connection fails a suspended device", 1, 0, 0, 0, COMMS_CONGELADA, "No hay conexión", "", COMMS_MAL},
      {"a refusal means the device answered", 20, 0, 0, 0, COMMS_MAL, "Error en la petición de estado.", "",
       COMMS_BIEN},
      {"an answer wakes a suspended device", 20, 0, 0, 0, COMMS_CONGELADA, "Error en la petición de estado.", "",
       COMMS_BIEN},
      {"details joined, each ending its line", 32, 0, 4, 0, COMMS_BIEN,
       "Sucesos: no se puede convertir de PPRi a PPR0", "PPR: 4\n", COMMS_BIEN},
      {"detail table", 4, 3, 0, 3, COMMS_BIEN, "Dato no esperado en la lectura del perfil",
       "Lectura de sucesos (zona de sucesos procome)\nPPR: 3\nNº del campo: 0\n", COMMS_BIEN},
      {"answer code 204", 204, 0, 0, 0, COMMS_MAL, "NOSACAR", "", COMMS_BIEN},
      {"answer code 207", 207, 0, 0, 0, COMMS_BIEN, "NOSACAR", "", COMMS_BIEN},
      {"a code without a text", 99, 0, 0, 0, COMMS_MAL, "", "", COMMS_BIEN},
      {"an emulated device keeps its state", 1, 0, 0, 0, COMMS_EMULA, "No hay conexión", "", COMMS_EMULA},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    AnotaErrorP30(c.codigo, 10, c.valor, c.d1, c.d2);
    // Set anew for each row, because the call in the previous row may have changed it.
    ld_->status_comms = c.estado_antes;
    // The strings start with content so that an expected "" proves they are overwritten and not
    // merely left alone.
    std::string texto = "previo", detalle = "previo";
    TextoErrorProtocolo(ld_, texto, detalle);
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(detalle, c.detalle);
    EXPECT_EQ(ld_->status_comms, c.estado_despues);
  }
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{}) << "the caller shows the text";
}

// Notes three errors in turn on the same record and strings. The later two are given no valor or
// details, so a line kept from the first would show up in detalle.
TEST_F(TextosErrorP30, ASecondErrorNeverShowsTheFirstOnesDetails) {
  ld_->status_comms = COMMS_BIEN;
  std::string texto, detalle;
  AnotaErrorP30(ERR_CONVERSIONDESUCESONOENCONTRADA, 1, 2, 5, 8);
  TextoErrorProtocolo(ld_, texto, detalle);
  // An ASSERT, since the checks below prove nothing unless the first error really produced
  // details.
  ASSERT_EQ(detalle,
            "Registro: 2\nBit de activación: 5\nNº de elementos de la tabla de conversión: 8\n"
            "LINE:ERR_CONVERSIONDESUCESONOENCONTRADA\n");
  AnotaErrorP30(ERR_PETICION_ESTADO, 2);
  TextoErrorProtocolo(ld_, texto, detalle);
  EXPECT_EQ(texto, "Error en la petición de estado.");
  EXPECT_EQ(detalle, "");
  AnotaErrorP30(204, 3);
  TextoErrorProtocolo(ld_, texto, detalle);
  EXPECT_EQ(texto, "NOSACAR");
  EXPECT_EQ(detalle, "");
}

// The optional last argument receives the first detail of the record: 203 here, the number after
// valor 0.
TEST_F(TextosErrorP30, DetailValueOutTakesTheFirstDetailWhenThereIsOne) {
  ld_->status_comms = COMMS_BIEN;
  std::string texto, detalle;
  int32_t valor = -1;
  AnotaErrorP30(207, 1, 0, 203);
  TextoErrorProtocolo(ld_, texto, detalle, &valor);
  EXPECT_EQ(valor, 203);
  valor = -1;
  // Noted without a detail, so the caller's -1 must survive. Callers therefore have to give the
  // variable a value of their own before the call.
  AnotaErrorP30(ERR_ORDEN_NO_EJECUTADA, 2);
  TextoErrorProtocolo(ld_, texto, detalle, &valor);
  EXPECT_EQ(valor, -1);
  // Null means that the number is not wanted. The text comes out again from the same note, so
  // reading the record does not use it up.
  TextoErrorProtocolo(ld_, texto, detalle, nullptr);
  EXPECT_EQ(texto, "Orden no ejecutada");
}

// What the session layer installs receives every event in place of the plain
// change of the record.
std::vector<std::pair<int, bool>> g_eventos;
const LOGICAL_DEVICE* g_ld_evento = nullptr;
// A plain function has no state of its own, so it leaves what it received in the globals. It does
// not touch status_comms, which lets the test tell an installed handler from the built-in change.
void ApuntaEvento(LOGICAL_DEVICE* p_LD, int evento, bool con_mensaje) {
  g_ld_evento = p_LD;
  g_eventos.emplace_back(evento, con_mensaje);
}

TEST_F(TextosErrorP30, SessionLayerHandlerTakesTheEvents) {
  // The list is global and would still hold the events of an earlier run when the tests are
  // repeated in one process.
  g_eventos.clear();
  FijaManejadorEventoComms(ApuntaEvento);
  ld_->status_comms = COMMS_BIEN;
  std::string texto, detalle;
  AnotaErrorP30(ERR_NOCONEXION, 1);
  TextoErrorProtocolo(ld_, texto, detalle);
  AnotaErrorP30(ERR_ORDEN_NO_EJECUTADA, 2);
  TextoErrorProtocolo(ld_, texto, detalle);
  // Losing the connection arrives as a failure and a refused order as a reply, in the order of the
  // calls, both with the message flag set.
  const std::vector<std::pair<int, bool>> esperados = {{EVENTO_COMMS_FALLO, true}, {EVENTO_COMMS_RESPUESTA, true}};
  EXPECT_EQ(g_eventos, esperados);
  EXPECT_EQ(g_ld_evento, ld_);
  // ERR_NOCONEXION would have set COMMS_MAL without a handler; the state is still the one set
  // above because ApuntaEvento changed nothing.
  EXPECT_EQ(ld_->status_comms, COMMS_BIEN) << "the installed handler decides";

  // Removing the handler brings the built-in change back: the list stays at two events and the
  // same error now marks the device as failed.
  FijaManejadorEventoComms(nullptr);
  AnotaErrorP30(ERR_NOCONEXION, 3);
  TextoErrorProtocolo(ld_, texto, detalle);
  EXPECT_EQ(g_eventos.size(), 2u);
  EXPECT_EQ(ld_->status_comms, COMMS_MAL);
}

// A null device is reported as a failed assertion in a box, but the call goes on and fills in the
// text.
TEST_F(TextosErrorP30, WithoutADeviceTheTextsStillCome) {
  AnotaErrorP30(ERR_NOCONEXION, 1);
  std::string texto, detalle;
  TextoErrorProtocolo(nullptr, texto, detalle);
  EXPECT_EQ(texto, "No hay conexión");
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("Aserción fallida: p_LD != nullptr"), std::string::npos);
}

TEST_F(TextosErrorP30, LongRecordTextIsCutToTheDetailLine) {
  // The record's text fills its field: the line keeps 103 characters, never
  // splitting one, and nothing past the field is read.
  std::string larga;
  // Each "ñ" takes two bytes in UTF-8, so a cut made by bytes could split one or stop the line too
  // early.
  for (int i = 0; i < 200; ++i) larga += "ñ";
  AnotaErrorP30Texto(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, larga.c_str(), 5);
  TEXTOS_ERROR_P30 t = FormateaErrorProtocolo(*ObtenErrorP30());
  std::string esperado = "Ajuste: ";
  // The label "Ajuste: " has 8 characters, which leaves 95 of the 103 for the text. The line is
  // then 8 + 190 = 198 bytes long, which shows that the limit counts characters.
  for (int i = 0; i < 95; ++i) esperado += "ñ";
  EXPECT_EQ(t.detalles[DET_ERR_TEXTO], esperado);
  EXPECT_EQ(platform::Utf8Length(t.detalles[DET_ERR_TEXTO]), TAM_TEXTO_ERROR_DETALLE - 1);

  ERROR_P30 sin_fin = Error(ERR_TIPODATODESCONOCIDO, 0, 7, 7, 7);
  // Fills the whole field and leaves no closing null, so the formatting has to stop at the size of
  // the field.
  std::memset(sin_fin.texto, 'A', sizeof sin_fin.texto);
  t = FormateaErrorProtocolo(sin_fin);
  // "Dato: " has 6 characters, so 97 of the letters fit in the 103. The three 7s do not appear,
  // since this code has a format for its text only.
  EXPECT_EQ(t.detalles[DET_ERR_TEXTO], "Dato: " + std::string(97, 'A'));
  EXPECT_EQ(t.principal, "El Identificador del tipo de dato no puede ser reconocido");
}

// Of the codes tried, only 10, 20 and 40 have a text. Code 30 gives the same empty string as 0, 50
// and -10, so a caller cannot tell it from an unknown code by the text.
TEST_F(TextosErrorP30, OrderRefusalTexts) {
  struct Caso {
    int codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {10, "Imposible to interpret the requested action"},
      {20, "The equipment hasn't got the element to act upon"},
      {30, ""},
      {40, "Imposible execution of the operation due to the equipment's internal logic"},
      {0, ""},
      {50, ""},
      {-10, ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(TextoRechazoOrden(c.codigo), c.texto) << c.codigo;
}

// Adds a test configuration to the fixture, so that the translation test can write language files
// under its paths.
class TextosErrorP30Traducidos : public TextosErrorP30 {
 protected:
  void SetUp() override {
    TextosErrorP30::SetUp();
    // Built here and not with the fixture object, so that it comes after the base environment is
    // set up. TearDown destroys it before that environment goes.
    configuracion_.emplace();
  }
  void TearDown() override {
    configuracion_.reset();
    TextosErrorP30::TearDown();
  }
  TarsyCfg& cfg() { return configuracion_->cfg(); }

 private:
  // Optional because it must live only between SetUp and TearDown; cfg() may be called only while
  // it holds a value.
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(TextosErrorP30Traducidos, TextsPassTheTranslatorAndFormatsKeepTheirConversions) {
  // The language list gives number 9 the name English and the file entorno_en.txt, which is
  // written next.
  EscribeWindows(cfg().GetPathIdiomas(),
                 "00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
  // The first line is the number of rows. Each row pairs a Spanish text with its translation, and
  // the Spanish text is the key, so a format is looked up before its numbers are put in. Row 3
  // deliberately turns %d into %s.
  EscribeWindows(fs::path(cfg().GetPathIdm()) / "entorno_en.txt",
                 "5\n"
                 "1, \"No se encuentra la tabla de conversión adecuada para el suceso\", \"No conversion table\"\n"
                 "2, \"Registro: %d\", \"Record: %d\"\n"
                 "3, \"Bit de activación: %d\", \"Activation bit: %s\"\n"
                 "4, \"Error desconocido\", \"Unknown error\"\n"
                 "5, \"LINE:%s\", \"Line: %s\"\n");
  // The language is chosen before the translator starts. If 9 were not in force the texts would
  // stay Spanish, so the check on IdiomaActual stops the test there.
  cfg().SetIdioma(9);
  ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
  ASSERT_EQ(IdiomaActual(), 9);

  // Valor 2 goes through the translated format and gives "Record: 2". The detail 5 keeps its
  // Spanish line because row 3 asks for a string where an integer is passed, and the 8 keeps its
  // own because its format has no row.
  const TEXTOS_ERROR_P30 t = FormateaErrorProtocolo(Error(30, 2, 5, 8, 0, "ERR_X"));
  EXPECT_EQ(t.principal, "No conversion table");
  // A translation asking for another kind of argument is not obeyed.
  EXPECT_EQ(SlotsDe(t), (Detalles{"Record: 2", "Bit de activación: 5",
                                  "Nº de elementos de la tabla de conversión: 8", "", "Line: ERR_X"}));
  // The fallback for an unknown valor is translated like the other texts.
  EXPECT_EQ(FormateaErrorProtocolo(Error(4, 10)).detalles[DET_ERR_VALOR], "Unknown error");
  // NOSACAR has no row in the language file, so it must come out unchanged.
  EXPECT_EQ(FormateaErrorProtocolo(Error(204)).principal, "NOSACAR");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
}

}  // namespace

}  // namespace SETARA_ID_UNICO
