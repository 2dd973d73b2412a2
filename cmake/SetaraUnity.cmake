# Sources that are compiled alone in a unity build (SETARA_UNITY): each
# defines a file-local name (in an unnamed namespace or static) or a macro
# that another source of its target also defines or that a header of the
# suite declares, or includes a kernel header that clashes with the C
# library's. Listed by the folder whose CMakeLists.txt makes the target.
# A new source that fails to compile only in a batch joins this list. A test
# file needs none of this: its code lives in a namespace of its own
# (tests/support/id_unico.h).
# A folder left out of this build (no tests, no benchmarks, the fuzz build)
# is passed over.
function(setara_carpetas_de dir salida)
  get_property(subcarpetas DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(todas ${subcarpetas})
  foreach(sub IN LISTS subcarpetas)
    setara_carpetas_de(${sub} mas)
    list(APPEND todas ${mas})
  endforeach()
  set(${salida} ${todas} PARENT_SCOPE)
endfunction()
setara_carpetas_de(${PROJECT_SOURCE_DIR} SETARA_CARPETAS_CONSTRUIDAS)

function(setara_fuera_de_lote carpeta)
  if(NOT ${PROJECT_SOURCE_DIR}/${carpeta} IN_LIST SETARA_CARPETAS_CONSTRUIDAS)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${carpeta}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

setara_fuera_de_lote(app app/acerca_de_dlg.cpp app/ajustes_ficheros_dlg.cpp app/comando_oscilo_dlg.cpp app/dlg_copia_tablas.cpp
  app/eleccion_cfg_dlg.cpp app/host_qt.cpp app/idiomas.cpp app/impresion_ajustes.cpp app/lote.cpp
  app/perfil_exportado.cpp app/registros_sin_salvar_dlg.cpp app/usuarios_dlg.cpp app/validar_dlg.cpp
  app/ventana_principal.cpp app/vista_derecha.cpp)
setara_fuera_de_lote(bench/app bench/app/arranque_bench.cpp bench/app/lectura_marco_bench.cpp)
setara_fuera_de_lote(bench/comms bench/comms/conversores_bench.cpp bench/comms/enlace_bench.cpp
  bench/comms/oscilos_bench.cpp bench/comms/servicios_bench.cpp)
setara_fuera_de_lote(bench/files bench/files/cid_tcf_bench.cpp bench/files/sucesos_xml_bench.cpp)
setara_fuera_de_lote(bench/model bench/model/ajustes_bench.cpp bench/model/copias_bench.cpp
  bench/model/diferencias_bench.cpp bench/model/unidades_bench.cpp)
setara_fuera_de_lote(bench/profiles bench/profiles/carpetas_bench.cpp bench/profiles/perfiles_bench.cpp
  bench/profiles/preguntas_perfil_bench.cpp)
setara_fuera_de_lote(bench/protocol/rele bench/protocol/rele/faltas_bench.cpp
  bench/protocol/rele/sucesos_bench.cpp bench/protocol/rele/transferencia_bench.cpp)
setara_fuera_de_lote(bench/sessions/rele bench/sessions/rele/envio_ajustes_bench.cpp)
setara_fuera_de_lote(bench/tools/sclmerge bench/tools/sclmerge/fusion_bench.cpp)
setara_fuera_de_lote(bench/views bench/views/historicos_bench.cpp)
setara_fuera_de_lote(comms comms/CtlClave.cpp comms/SocketSeguro.cpp comms/clave_equipo.cpp
  comms/conversor_xum.cpp comms/dialogos_sbs.cpp comms/fichero_osc.cpp comms/libComBajoNivel.cpp
  comms/perturbacion.cpp comms/segmentos_cp30.cpp comms/servicios_enlace.cpp comms/tapi_funs.cpp
  comms/velocidad_libre.cpp)
setara_fuera_de_lote(core core/ExceptionAttacher.cpp core/IMapi.cpp core/TraceMaker.cpp
  core/comunes_ficheros.cpp core/comunes_mensajes.cpp core/lector_csv.cpp core/recientes.cpp
  core/texto_bits.cpp core/traductor.cpp core/usuarios.cpp core/validadores.cpp)
setara_fuera_de_lote(files files/ajustes_xml.cpp files/comandos_registros.cpp files/datos_tabulados_xml.cpp
  files/documentos_xml_fachada.cpp files/fileset_xml.cpp files/guardado_xml.cpp files/importa_ajustes_xml.cpp
  files/intercambio_cid.cpp files/lectura_fileset.cpp files/limites_xml.cpp files/listados_ajustes.cpp
  files/logica_xml.cpp files/pagina_impresion.cpp files/registros_xml.cpp files/seccion_ajustes_xml.cpp
  files/sucesos_xml.cpp files/valores_importados.cpp)
setara_fuera_de_lote(libs/fichero libs/fichero/compacto.cpp)
setara_fuera_de_lote(model model/ajustes_cid.cpp model/condicionados.cpp model/construye_ld.cpp
  model/copias_ajuste.cpp model/edicion_bloques.cpp model/edicion_entradas.cpp model/estados_acciones.cpp
  model/logica_com.cpp model/nodos_ajuste.cpp model/opciones.cpp model/registros_faltas.cpp
  model/sesiones_ui.cpp model/terminos_logica.cpp model/texto_info_ajuste.cpp model/textos_estado.cpp
  model/textos_registros.cpp model/textos_valor.cpp model/unidades.cpp model/valores_ajuste.cpp)
setara_fuera_de_lote(platform platform/known_folders.cpp platform/version_resource.cpp)
setara_fuera_de_lote(profiles profiles/busqueda_rele.cpp profiles/cabecera_perfil.cpp
  profiles/carpetas_perfiles.cpp profiles/curvas_usuario.cpp profiles/descriptores_ajuste.cpp
  profiles/fichero_cfg.cpp profiles/fichero_compacto.cpp profiles/gestor_procome.cpp
  profiles/handles_perfil.cpp profiles/identificacion_perfil.cpp profiles/info_adic_empaquetada.cpp
  profiles/perfil_procome.cpp profiles/servicios_protocolo.cpp)
setara_fuera_de_lote(protocol protocol/Procome30.cpp protocol/ProtocoloP30.cpp
  protocol/datos_tabulados_p30.cpp protocol/ficheros_p30.cpp protocol/historicos_p30.cpp
  protocol/logica_p30.cpp protocol/oscilos_p30.cpp protocol/sucesos_p30.cpp protocol/tablas_p30.cpp
  protocol/texto_pr3.cpp)
setara_fuera_de_lote(sessions sessions/acciones_equipo.cpp sessions/ajustes_relacionados.cpp
  sessions/comandos_lote.cpp sessions/envio_ajustes.cpp sessions/envios_equipo.cpp
  sessions/exporta_compacto.cpp sessions/lista_configuracion.cpp sessions/lista_sesiones.cpp
  sessions/peticiones_equipo.cpp sessions/simulador.cpp sessions/simulador_valores.cpp
  sessions/textos_ajuste_remoto.cpp)
setara_fuera_de_lote(tests tests/support/lector_comtrade.cpp)
setara_fuera_de_lote(tests/capturas tests/capturas/caminos_capturas.cpp tests/capturas/controles_capturas.cpp)
setara_fuera_de_lote(tests/relay tests/relay/certificados_prueba.cpp tests/relay/rele_dispositivo.cpp
  tests/relay/rele_equipo.cpp tests/relay/rele_main.cpp tests/relay/rele_perfil.cpp)
setara_fuera_de_lote(tools/sclmerge tools/sclmerge/fusion.cpp)
setara_fuera_de_lote(views/records views/records/diagrama_fasores.cpp views/records/dialogos_registros.cpp
  views/records/filas_registros.cpp views/records/lista_configuracion.cpp views/records/lista_estados.cpp
  views/records/lista_faltas.cpp views/records/lista_historicos.cpp views/records/lista_oscilos.cpp
  views/records/lista_seniales.cpp views/records/lista_sincrofasores.cpp views/records/lista_sinoptico.cpp
  views/records/lista_sucesos.cpp)
setara_fuera_de_lote(views/settings views/settings/editores_numericos.cpp views/settings/filas_ajustes.cpp
  views/settings/lista_grupo_ajustes.cpp views/settings/vista_bloques.cpp views/settings/vista_entradas.cpp)
setara_fuera_de_lote(widgets widgets/combos_opciones.cpp widgets/dialogo_tipo.cpp widgets/traduce.cpp)
