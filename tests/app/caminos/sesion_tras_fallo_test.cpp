// The window's session after a read that failed or that the user cancelled,
// against the test relay: every later read and send asks the device, or
// says in a box why it did not; once the device answers again the session
// reads it without being closed and opened. A failed read costs none of
// the user's edits: what the device holds is shown as not known, and the
// edits are still sent. A line whose far end closed under a read or under
// the session's opening is opened again, and the read or the opening ends
// as on a clean line.

#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/host_qt.h"
#include "model/diferencias_ajuste.h"
#include "model/nodos.h"
#include "model/recorre_ajustes.h"
#include "model/valores_ajuste.h"
#include "tests/app/caminos/marco_rele_prueba.h"
#include "tests/app/conduce_marco.h"
#include "tests/support/id_unico.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/paneles_ajustes.h"
#include "widgets/controles.h"
#include "platform/ui_loop.h"
#include "widgets/dlg_cancelar_qt.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// The octets of a frame the relay logged, its TCP prefix left out.
std::vector<int> Octetos(const std::string& m) {
  std::vector<int> o;
  for (std::size_t i = 0; i + 1 < m.size(); i += 3) {
    if (!std::isxdigit(static_cast<unsigned char>(m[i])) || !std::isxdigit(static_cast<unsigned char>(m[i + 1]))) {
      return {};
    }
    o.push_back(std::stoi(m.substr(i, 2), nullptr, 16));
  }
  if (o.size() > 10 && o[0] != 0x68 && o[0] != 0x10) o.erase(o.begin(), o.begin() + 10);
  return o;
}

class SesionTrasFallo : public prueba::MarcoConRele {
 protected:
  // What one press of a toolbar button did: its boxes and what went to the
  // relay.
  struct Paso {
    std::vector<std::string> cajas;
    std::vector<unsigned> iconos;  // each box's
    int resets = 0;    // link resets
    int sondeos = 0;   // polls for class 1 data
    std::vector<int> asdus;  // the type of each ASDU sent, in order
    int Asdus(int tipo) const {
      int n = 0;
      for (const int t : asdus) n += t == tipo ? 1 : 0;
      return n;
    }
    // Something besides the link's reset went: the device was asked.
    bool Pregunto() const { return sondeos > 0 || !asdus.empty(); }
  };

  LOGICAL_DEVICE* Equipo() const { return CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses->p_lds->front(); }
  DatosCom& Linea() const { return Equipo()->p_ses->p_ses_int->datos_com; }
  NODO_AJUSTE* Ajuste(const char* acro) const { return BuscaAjustePorAcronimo(acro, Equipo()->p_grp_ajs); }

  // The relay's device at address 1 now holds Z2_T_FASES at `valor` in
  // each of its four tables.
  void ValorRele(float valor) {
    uint8_t b[4];
    std::memcpy(b, &valor, sizeof b);
    std::string texto = "incluye " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt\n";
    char linea[64];
    for (int k = 1; k <= 4; ++k) {
      std::snprintf(linea, sizeof linea, "ajuste 2 %d 1 0 14 %02x %02x %02x %02x\n", k, b[0], b[1], b[2], b[3]);
      texto += linea;
    }
    const fs::path path = dir() / ("z2_" + std::to_string(static_cast<int>(valor * 1000)) + ".txt");
    prueba::EscribeFichero(path, texto);
    ASSERT_TRUE(rele_->Orden("equipo 1 " + path.string()));
  }

  // The sample device on the relay, its session open and "Ajustes" chosen.
  void Abre() {
    ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
    ASSERT_NO_FATAL_FAILURE(Comunica());
    ASSERT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
  }

  // A button of the settings list's toolbar pressed, as a user presses it.
  Paso Pulsa(int boton) {
    Paso p;
    rele_->Registro();
    host().Clear();
    EXPECT_TRUE(prueba::PulsaBoton(Vista(), boton)) << boton;
    p.cajas = TextosCajas();
    for (const platform::MessageBoxRequest& c : host().boxes()) p.iconos.push_back(c.style & MB_ICONMASK);
    for (const std::string& m : rele_->Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      const std::vector<int> o = Octetos(m);
      if (o.size() == 5 && o[0] == 0x10) {
        const int funcion = o[1] & 0x0F;
        if (funcion == 0) ++p.resets;
        if (funcion == 10) ++p.sondeos;
      } else if (o.size() > 6 && o[0] == 0x68) {
        p.asdus.push_back(o[6]);
      }
    }
    return p;
  }
  // What the settings list shows in the device column of the setting's
  // row (its table 1 when the list shows the device's current table).
  std::string Columna(const NODO_AJUSTE* a) {
    auto* l = dynamic_cast<CAjsGrpListCtrl*>(Vista()->Panel());
    if (l == nullptr) return "(no settings list)";
    const int fila = prueba::FilaAjuste(l, a);
    if (fila < 0) return "(no row)";
    std::string t;
    if (!TextoValorItemAjuste(t, l->Item(fila), REMOTO)) return "";
    return t;
  }
  static std::string Texto(const Paso& p) {
    std::string t = "resets " + std::to_string(p.resets) + ", polls " + std::to_string(p.sondeos) + ", ASDUs";
    for (const int a : p.asdus) t += " " + std::to_string(a);
    t += "; boxes:";
    for (const std::string& c : p.cajas) t += "\n  " + c;
    return t;
  }
  // The press asked the device, or said in one box why it did not.
  static void PreguntoODijo(const Paso& p) {
    EXPECT_TRUE(p.Pregunto() || p.cajas.size() == 1u) << Texto(p);
    EXPECT_LE(p.cajas.size(), 1u) << Texto(p);
  }
};

// A device that takes the first settings set's question and answers
// nothing more: the read left alone fails with its box. After it, a read
// the user cancels under the "Comunicaciones" dialog, a read and a send:
// each asks the device or says why in a box. Once the device answers again
// (with other values), a read asks for the settings and shows them, in the
// same session. In Spanish, the line's pauses taking no time, and in
// English on the system's clock, paced as the user's program is.
TEST_F(SesionTrasFallo, AfterAFailedAndACancelledReadEveryReadAndSendAsksTheDeviceOrSaysWhy) {
  for (const bool ingles : {false, true}) {
    SCOPED_TRACE(ingles ? "English, the system's clock" : "Spanish");
    if (ingles) {
      ASSERT_NO_FATAL_FAILURE(Ingles());
      FijaRelojComms(nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(Abre());
    InstalaDlgCancelar(marco_.get());
    Paso p = Pulsa(ID_CMD_PEDIR);
    ASSERT_TRUE(p.cajas.empty()) << Texto(p);
    ASSERT_GT(p.Asdus(67), 0) << Texto(p);

    ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
    p = Pulsa(ID_CMD_PEDIR);
    ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);

    {
      prueba::VigiaLectura vigia(marco_.get(), 2000);
      p = Pulsa(ID_CMD_PEDIR);
      SCOPED_TRACE("cancelled read");
      EXPECT_GE(vigia.cancelado_ms, 0) << Texto(p);
      PreguntoODijo(p);
    }
    for (const int boton : {ID_CMD_PEDIR, ID_CMD_ENVIAR, ID_CMD_PEDIR}) {
      SCOPED_TRACE(boton);
      p = Pulsa(boton);
      PreguntoODijo(p);
    }

    ASSERT_TRUE(rele_->Orden("silencio 0"));
    ASSERT_NO_FATAL_FAILURE(ValorRele(ingles ? 0.77f : 0.66f));
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("answering " + std::to_string(i));
      p = Pulsa(ID_CMD_PEDIR);
      PreguntoODijo(p);
    }
    // The second read at the latest reads the settings whole.
    EXPECT_TRUE(p.cajas.empty()) << Texto(p);
    EXPECT_GT(p.Asdus(67), 0) << Texto(p);
    NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
    ASSERT_NE(z2, nullptr);
    EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu);
    EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO))),
                    ingles ? 0.77f : 0.66f);
    QuitaDlgCancelar();
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  }
}

// A device busy for the two answers after it took the first settings
// set's question: the read asks it again and reads every table, or says in
// a box what it did not read; the next read reads them all.
TEST_F(SesionTrasFallo, ABusyDeviceInTheMiddleOfAReadIsAskedAgainOrTheReadSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(Abre());
  InstalaDlgCancelar(marco_.get());
  NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  for (const char* orden : {"tras 1 67 1 ocupado 2", "tras 1 67 2 ocupado 2", "tras 1 67 1 ocupado 1"}) {
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden(orden));
    Paso p = Pulsa(ID_CMD_PEDIR);
    EXPECT_TRUE(p.cajas.size() == 1u || (z2->bits_valor_rele & 0xFu) == 0xFu) << Texto(p);
    EXPECT_LE(p.cajas.size(), 1u) << Texto(p);
    p = Pulsa(ID_CMD_PEDIR);
    EXPECT_TRUE(p.cajas.empty()) << Texto(p);
    EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu) << Texto(p);
  }
  QuitaDlgCancelar();
}

// The user's edits outlive a read that fails. Read, accepted, two values
// edited; a read then fails: what the device holds shows as not read, the
// PC keeps the edits, and a send of the differences, which cannot tell
// them now, sends nothing and says a read is needed, as a failure says it.
// Once read again, the send sends both. A send whose outcome is unknown
// (the device restarted once it took the change order) leaves the value it
// sent shown as not read, not as the old one, and the next send waits for a
// read likewise. Every box of these failures carries the warning icon.
TEST_F(SesionTrasFallo, AFailedReadKeepsTheEditsAndTheSendAsksForARead) {
  ASSERT_NO_FATAL_FAILURE(Abre());
  Paso p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  p = Pulsa(ID_CMD_ACEPTAR_AJUSTES);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
  NODO_AJUSTE* r79 = Ajuste("R79_T_REPOSICION");
  ASSERT_NE(z2, nullptr);
  ASSERT_NE(r79, nullptr);
  const auto pc = [](NODO_AJUSTE* a) {
    return LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL)));
  };
  const auto rele = [](NODO_AJUSTE* a) {
    return LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO)));
  };
  // The edits, as the editor leaves them, in table 1.
  const auto edita = [](NODO_AJUSTE* a, float valor) {
    EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL)), valor);
    ActualizaDiferenciaAjuste(a, 0);
  };
  edita(z2, 0.55f);
  edita(r79, 45.5f);
  ASSERT_NE(z2->bits_diff & 1u, 0u);
  ASSERT_NE(r79->bits_diff & 1u, 0u);
  const std::size_t ordenes = rele_->OrdenesCambioAjustes(1).size();

  Linea().t_mensaje_red = 300;
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
  p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);
  EXPECT_EQ(p.iconos, std::vector<unsigned>{MB_ICONWARNING}) << Texto(p);
  // Not read, and the edits kept.
  EXPECT_EQ(z2->bits_valor_rele & 1u, 0u);
  EXPECT_EQ(r79->bits_valor_rele & 1u, 0u);
  EXPECT_FLOAT_EQ(pc(z2), 0.55f);
  EXPECT_FLOAT_EQ(pc(r79), 45.5f);

  const std::string lee = "lea los ajustes antes de enviarlos";
  p = Pulsa(ID_CMD_ENVIAR);
  ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);
  EXPECT_NE(p.cajas[0].find(lee), std::string::npos) << Texto(p);
  EXPECT_EQ(p.iconos, std::vector<unsigned>{MB_ICONWARNING}) << Texto(p);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes);

  EXPECT_EQ(Columna(z2), "");

  // Read again: the edits differ again, and the send sends them.
  p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_NE(z2->bits_diff & 1u, 0u);
  EXPECT_NE(r79->bits_diff & 1u, 0u);
  p = Pulsa(ID_CMD_ENVIAR);
  EXPECT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_GT(rele_->OrdenesCambioAjustes(1).size(), ordenes);
  p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_FLOAT_EQ(rele(z2), 0.55f);
  EXPECT_FLOAT_EQ(rele(r79), 45.5f);
  EXPECT_EQ(z2->bits_diff & 1u, 0u);
  EXPECT_NE(Columna(z2), "");

  // The device restarts once it took the change order: the send's outcome
  // is unknown, and so is the value the device now holds.
  edita(z2, 0.66f);
  ASSERT_TRUE(rele_->Orden("tras 1 120 1 reinicia 1 700 0"));
  p = Pulsa(ID_CMD_ENVIAR);
  ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);
  EXPECT_NE(p.cajas[0].find("desconocido"), std::string::npos) << Texto(p);
  EXPECT_EQ(p.iconos, std::vector<unsigned>{MB_ICONWARNING}) << Texto(p);
  EXPECT_EQ(z2->bits_valor_rele & 1u, 0u) << "the old value is still shown as the device's";
  // The list's device column shows no value for it, not the old one.
  EXPECT_EQ(Columna(z2), "") << "the list shows the old value as the device's";
  EXPECT_FLOAT_EQ(pc(z2), 0.66f);
  const std::size_t tras_reinicio = rele_->OrdenesCambioAjustes(1).size();
  p = Pulsa(ID_CMD_ENVIAR);
  ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);
  EXPECT_NE(p.cajas[0].find(lee), std::string::npos) << Texto(p);
  EXPECT_EQ(p.iconos, std::vector<unsigned>{MB_ICONWARNING}) << Texto(p);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), tras_reinicio);
}

// A device busy once after it took a send's change order: the send went
// through, and the read after it, whose active-table question a busy device
// makes fail at once, says so and also that the settings were sent and
// accepted, not leaving the user to think the send failed. The next read
// shows what was sent.
TEST_F(SesionTrasFallo, ASendWhoseReadBackMeetsABusyDeviceSaysTheSettingsWereSent) {
  ASSERT_NO_FATAL_FAILURE(Abre());
  Paso p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  p = Pulsa(ID_CMD_ACEPTAR_AJUSTES);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, 0, LOCAL)), 0.57f);
  ActualizaDiferenciaAjuste(z2, 0);
  const std::size_t ordenes = rele_->OrdenesCambioAjustes(1).size();
  ASSERT_TRUE(rele_->Orden("tras 1 120 1 ocupado 1"));
  p = Pulsa(ID_CMD_ENVIAR);
  ASSERT_TRUE(rele_->Orden("ocupado 0"));
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes + 1) << Texto(p);
  // The busy answer went to the read's first question, after the order.
  ASSERT_FALSE(p.asdus.empty()) << Texto(p);
  EXPECT_EQ(p.asdus.back(), 69) << Texto(p);
  ASSERT_EQ(p.cajas.size(), 1u) << Texto(p);
  EXPECT_EQ(p.cajas[0].rfind("Ajustes enviados: el equipo los aceptó", 0), 0u) << Texto(p);
  // Asked once, as the active table is: busy, not that it stayed so.
  EXPECT_NE(p.cajas[0].find("No se ha podido completar la lectura: el equipo estaba ocupado"), std::string::npos)
      << Texto(p);
  EXPECT_EQ(p.cajas[0].find("no tomó"), std::string::npos) << Texto(p);
  p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO))), 0.57f);
  EXPECT_EQ(z2->bits_diff & 1u, 0u);
}

// The same, in English, as the user's program runs: Qt's own boxes (one
// that opens while the read runs stands a few seconds, as a user reads it),
// the window's posted messages run from the event loop, and the line's
// pauses on the system's clock. Each press asks the device or says in a box
// why not, and once the device answers again a read reads the settings; a
// device busy in the middle of a read is asked again or the read says why.
TEST_F(SesionTrasFallo, AsTheUsersProgramRunsEveryReadAndSendAfterAFailedAndACancelledReadAsksOrSaysWhy) {
  // What the program's start installs and these tests leave out, taken
  // away again at the end, whatever fails.
  struct BucleDelPrograma {
    BucleDelPrograma() {
      InstalaBucleInterfazQt();
      InstalaBusMensajesQt();
    }
    ~BucleDelPrograma() {
      QuitaDlgCancelar();
      QuitaBusMensajesQt();
      platform::SetChildWaiter(nullptr);
      platform::SetMainWindowRepainter(nullptr);
      platform::SetLaterRunner(nullptr);
    }
    BucleDelPrograma(const BucleDelPrograma&) = delete;
    BucleDelPrograma& operator=(const BucleDelPrograma&) = delete;
  };
  ASSERT_NO_FATAL_FAILURE(Ingles());
  FijaRelojComms(nullptr);
  const BucleDelPrograma bucle;
  prueba::CajasDelUsuario cajas([] { return HayDlgCancelar(); });
  ASSERT_NO_FATAL_FAILURE(Abre());
  InstalaDlgCancelar(marco_.get());
  // The line's message time shortened, so that a silent device's read
  // ends within seconds.
  Linea().t_mensaje_red = 500;
  QTest::qWait(200);
  const auto pulsa = [&](int boton, int cancela_ms) {
    const std::size_t antes = cajas.textos.size();
    Paso p;
    {
      prueba::VigiaLectura vigia(marco_.get(), cancela_ms);
      p = Pulsa(boton);
    }
    // A box the press left is met and closed.
    QTest::qWait(300);
    p.cajas.assign(cajas.textos.begin() + static_cast<std::ptrdiff_t>(antes), cajas.textos.end());
    return p;
  };
  Paso p = pulsa(ID_CMD_PEDIR, -1);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 silencio siempre"));
  p = pulsa(ID_CMD_PEDIR, -1);
  EXPECT_EQ(p.cajas.size(), 1u) << Texto(p);
  {
    SCOPED_TRACE("cancelled read");
    p = pulsa(ID_CMD_PEDIR, 2000);
    PreguntoODijo(p);
  }
  for (const int boton : {ID_CMD_PEDIR, ID_CMD_ENVIAR}) {
    SCOPED_TRACE(boton);
    p = pulsa(boton, -1);
    PreguntoODijo(p);
  }
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  ASSERT_NO_FATAL_FAILURE(ValorRele(0.77f));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("answering " + std::to_string(i));
    p = pulsa(ID_CMD_PEDIR, -1);
    PreguntoODijo(p);
  }
  EXPECT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_GT(p.Asdus(67), 0) << Texto(p);
  NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu);
  EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO))), 0.77f);
  // A device busy for two answers once it took the first set's question:
  // the read reads every table or says why, and the next reads them all.
  ASSERT_TRUE(rele_->Orden("tras 1 67 1 ocupado 2"));
  p = pulsa(ID_CMD_PEDIR, -1);
  EXPECT_TRUE(p.cajas.size() == 1u || (z2->bits_valor_rele & 0xFu) == 0xFu) << Texto(p);
  EXPECT_LE(p.cajas.size(), 1u) << Texto(p);
  p = pulsa(ID_CMD_PEDIR, -1);
  EXPECT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu) << Texto(p);
}

// The far end closes the line while the window reads the settings, as the
// device takes a question (before its confirmation goes) or as it hands out
// an answer: the line taken again at once, or down for a while (a connect
// is refused meanwhile). The read opens the line again, resets the
// device's link before anything else goes to it, and reads every table,
// with the values the device holds now and no box. The line's pauses are
// the system clock's, as in the user's program.
struct CierreLectura {
  const char* orden;
};

class LineaCerradaVentana : public SesionTrasFallo, public testing::WithParamInterface<CierreLectura> {};

TEST_P(LineaCerradaVentana, TheReadOpensTheLineAgainAndReadsEveryTable) {
  // The line's pauses on the system's clock: a line down for a while is up
  // again within its tries.
  FijaRelojComms(nullptr);
  ASSERT_NO_FATAL_FAILURE(Abre());
  InstalaDlgCancelar(marco_.get());
  NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  Paso p = Pulsa(ID_CMD_PEDIR);
  ASSERT_TRUE(p.cajas.empty()) << Texto(p);
  ASSERT_GE(p.Asdus(67), 2) << Texto(p);
  for (const float valor : {0.61f, 0.62f}) {
    // Twice: a line opened again is closed again at the next read.
    SCOPED_TRACE(valor);
    ASSERT_NO_FATAL_FAILURE(ValorRele(valor));
    ASSERT_TRUE(rele_->Orden(GetParam().orden));
    p = Pulsa(ID_CMD_PEDIR);
    EXPECT_TRUE(p.cajas.empty()) << Texto(p);
    // The opening's link reset went before the questions on the line
    // opened again.
    EXPECT_GE(p.resets, 1) << Texto(p);
    EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu) << Texto(p);
    EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO))), valor)
        << Texto(p);
  }
  // Nothing more on the line: the next read reads as on a clean one.
  p = Pulsa(ID_CMD_PEDIR);
  EXPECT_TRUE(p.cajas.empty()) << Texto(p);
  EXPECT_EQ(p.resets, 0) << Texto(p);
  QuitaDlgCancelar();
}

INSTANTIATE_TEST_SUITE_P(Ajustes, LineaCerradaVentana,
                         testing::Values(CierreLectura{"tras 1 67 1 cierra"}, CierreLectura{"tras 1 67 3 cierra"},
                                         CierreLectura{"tras 1 67 1 cierra 300"},
                                         CierreLectura{"tras 1 67 2 cierra 3000"},
                                         CierreLectura{"trasmensaje 1 65 2 cierra"}),
                         [](const testing::TestParamInfo<CierreLectura>& i) {
                           std::string n;
                           for (const char c : std::string(i.param.orden)) {
                             n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return n;
                         });

// The far end closes the line at an exchange of the session's opening: as
// the device takes one of its questions (the line taken again at once, or
// down for 300 ms), or as it hands out its identification or the first
// file's answer. The opening opens the line again, resets and identifies
// the device, asks again what the line lost and opens the session without
// a box; its settings then read whole. The line's pauses are the system
// clock's.
TEST_F(SesionTrasFallo, ALineClosedAtAnExchangeOfTheOpeningIsOpenedAgainAndTheSessionOpens) {
  FijaRelojComms(nullptr);
  ASSERT_NO_FATAL_FAILURE(Rele("sesion_LPDF7200.txt"));
  rele_->Registro();
  ASSERT_NO_FATAL_FAILURE(Comunica());
  // The opening's questions, each as the n-th of its type.
  std::vector<std::string> ordenes;
  {
    std::vector<int> vistas(256, 0);
    for (const std::string& m : rele_->Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      const std::vector<int> o = Octetos(m);
      if (o.size() <= 6 || o[0] != 0x68) continue;
      const std::string pregunta =
          "tras 1 " + std::to_string(o[6]) + " " + std::to_string(++vistas[static_cast<std::size_t>(o[6])]) + " cierra";
      ordenes.push_back(pregunta);
      ordenes.push_back(pregunta + " 300");
    }
  }
  ASSERT_GE(ordenes.size(), 2u);
  // The identification the reset queues, and the first file's answer.
  for (const char* entrega : {"trasmensaje 1 5 1 cierra", "trasmensaje 1 179 1 cierra"}) {
    ordenes.push_back(entrega);
  }
  EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
  ASSERT_EQ(Arbol()->topLevelItemCount(), 0);
  host().Clear();
  for (const std::string& orden : ordenes) {
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_->Orden("sintras"));
    ASSERT_TRUE(rele_->Orden(orden));
    rele_->Registro();
    ASSERT_NO_FATAL_FAILURE(Comunica());
    EXPECT_EQ(Cajas(), "");
    // The line was closed, and opened again: a second reset.
    int resets = 0;
    for (const std::string& m : rele_->Registro()) {
      const std::vector<int> o = Octetos(m);
      if (m.rfind("MALA ", 0) != 0 && o.size() == 5 && o[0] == 0x10 && (o[1] & 0x0F) == 0) ++resets;
    }
    EXPECT_GE(resets, 2);
    ASSERT_TRUE(prueba::PulsaNodo(Arbol(), ITEM_GRP_AJUSTES));
    const Paso p = Pulsa(ID_CMD_PEDIR);
    EXPECT_TRUE(p.cajas.empty()) << Texto(p);
    NODO_AJUSTE* z2 = Ajuste("Z2_T_FASES");
    ASSERT_NE(z2, nullptr);
    EXPECT_EQ(z2->bits_valor_rele & 0xFu, 0xFu) << Texto(p);
    host().Clear();
    EliminaSesion(CTreeCtrlEnum::DatoItem(Arbol()->topLevelItem(0))->p_ses);
    ASSERT_EQ(Arbol()->topLevelItemCount(), 0);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
