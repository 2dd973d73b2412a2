/*
 * Imports settings from an XML file as a device's local values. The device's request record is
 * emptied and marked for all tables, the importer fills it, and its entries are then stored one by
 * one through an index of the settings. A result text left by the import is shown in the installed
 * editor and deleted afterwards.
 */
#include "sessions/fileset_cid.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/ajustes_cid.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "platform/own_files.h"

namespace {

EditorResultadoCID g_editor = nullptr;

// Every table of every marked setting.
constexpr MascaraTablas kTodasLasTablas = ~MascaraTablas{0};

const platform::WorkFileName kResultado("Resultado.txt");

std::string FicheroResultado() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return std::string(cfg != nullptr ? cfg->GetPathTmp() : "") + "Resultado.txt";
}

}  // namespace

void FijaEditorResultadoCID(EditorResultadoCID editor) {
  g_editor = editor;
}

void LeeFileSetCID(LOGICAL_DEVICE* p_LD, const char* path) {
  if (p_LD == nullptr || path == nullptr) return;
  const std::string resultado = FicheroResultado();
  std::error_code ec;
  // A leftover from an earlier import would otherwise be shown as this one's result.
  std::filesystem::remove(resultado, ec);

  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  PreparaPedirAjustes(p_LD->p_grp_ajs, &rec, kTodasLasTablas);
  TextoEstado(-1, -1, Traduce("Reading fileSET"));
  if (GetDeviceImportaAjustesXML(path, p_LD, resultado.c_str())) {
    const IndiceAjustes indice(p_LD->p_grp_ajs);
    for (int32_t i = 0; i < rec.ind_gen(); ++i) {
      std::string acro(rec.p_acros()[i]);
      int tabla = 0;
      // The group prefix is split off inside the string's own buffer, so its length is stale until
      // the resize below cuts it at the new terminator.
      SeparaPrefijoGrupo(acro.data(), &tabla, acro.c_str());
      acro.resize(std::strlen(acro.c_str()));
      const bool recibido = rec.recibidos()[i] == 1;
      if (!AlmacenaValorRecibidoAjuste(indice, recibido, rec.tam_datos()[i], acro.c_str(), tabla, rec.p_datos()[i],
                                       LOCAL)) {
        ASERCION_TEXTO(false, "FALSE");
      }
    }
  }
  rec.Inicializa();

  if (!std::filesystem::exists(resultado, ec)) return;
  // The editor must be done with the file when it returns, because the file is deleted right
  // after.
  if (g_editor == nullptr || !g_editor(resultado.c_str())) {
    MensajeFallo("%s", Traduce("No se ejecuta el notepad"));
  }
  std::filesystem::remove(resultado, ec);
}

void InstalaLectorFileSetCID() {
  FijaLectorFileSetCID(LeeFileSetCID);
}
