# Sources that are compiled alone in a unity build (SETARA_UNITY): each
# defines a file-local name (in an unnamed namespace or static) or a macro
# that another source of its target also defines or that a header of the
# suite declares, or includes a kernel header that clashes with the C
# library's. Listed by the folder whose CMakeLists.txt makes the target.
# A new source that fails to compile only in a batch joins this list.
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

setara_fuera_de_lote(app app/acerca_de_dlg.cpp app/ajustes_ficheros_dlg.cpp app/capturas/caminos_capturas.cpp
  app/capturas/controles_capturas.cpp app/comando_oscilo_dlg.cpp app/dlg_copia_tablas.cpp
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
setara_fuera_de_lote(tests/app tests/app/aplicacion_test.cpp tests/app/arbol_sesiones_test.cpp
  tests/app/barra_en_vivo_test.cpp tests/app/barra_estado_test.cpp tests/app/busqueda_rele_dlg_test.cpp
  tests/app/dlg_copia_tablas_test.cpp tests/app/informe_fallo_dlg_test.cpp tests/app/perfil_exportado_test.cpp
  tests/app/registros_ficheros_dlg_test.cpp tests/app/ventana_principal_test.cpp tests/app/ventana_traza_test.cpp tests/app/vista_derecha_test.cpp
  tests/app/vista_entradas_rele_test.cpp)
setara_fuera_de_lote(tests/app/caminos tests/app/caminos/caminos_test.cpp)
setara_fuera_de_lote(tests/app/lote tests/app/lote/lote_proceso_test.cpp)
setara_fuera_de_lote(tests/comms tests/comms/conversor_puq_test.cpp tests/comms/conversor_xum_test.cpp
  tests/comms/enlace_test.cpp tests/comms/instalacion_sbs_test.cpp tests/comms/lector_comtrade_test.cpp
  tests/comms/oscilos_cp30_test.cpp tests/comms/puertos_com_test.cpp tests/comms/tramas_ft12_test.cpp)
setara_fuera_de_lote(tests/core tests/core/captura_fallos_test.cpp tests/core/complejo_test.cpp
  tests/core/comunes_mensajes_test.cpp tests/core/hightime_test.cpp tests/core/imapi_test.cpp
  tests/core/linea_comandos_test.cpp tests/core/parser_test.cpp tests/core/recientes_test.cpp
  tests/core/tarsy_fendral_test.cpp tests/core/tarsycfg_test.cpp tests/core/textos_idiomas_test.cpp
  tests/core/traductor_test.cpp tests/core/usuarios_test.cpp tests/core/validadores_test.cpp)
setara_fuera_de_lote(tests/files tests/files/ajustes_xml_test.cpp tests/files/comandos_registros_test.cpp
  tests/files/datos_tabulados_rele_test.cpp tests/files/datos_tabulados_xml_test.cpp
  tests/files/ficheros_documento_test.cpp tests/files/fileset_xml_test.cpp tests/files/guardado_xml_test.cpp
  tests/files/importa_ajustes_xml_test.cpp tests/files/intercambio_cid_test.cpp
  tests/files/limites_xml_test.cpp tests/files/listados_ajustes_test.cpp tests/files/listados_sucesos_test.cpp
  tests/files/mezcla_registros_test.cpp tests/files/motor_xml_test.cpp tests/files/registros_xml_test.cpp
  tests/files/textos_valor_xml_test.cpp tests/files/valores_importados_test.cpp)
setara_fuera_de_lote(tests/libs/fichero tests/libs/fichero/bmp_test.cpp tests/libs/fichero/compacto_test.cpp
  tests/libs/fichero/secciones_test.cpp)
setara_fuera_de_lote(tests/libs/pictjoin tests/libs/pictjoin/pictjoin_test.cpp)
setara_fuera_de_lote(tests/model tests/model/arbol_test.cpp tests/model/buffer_copia_test.cpp
  tests/model/condicionados_test.cpp tests/model/consistencia_test.cpp tests/model/construye_ld_test.cpp
  tests/model/copias_ajuste_test.cpp tests/model/diferencias_ajuste_test.cpp
  tests/model/edicion_opciones_test.cpp tests/model/estados_acciones_muestra_test.cpp
  tests/model/estados_acciones_test.cpp tests/model/familia_test.cpp tests/model/fechas_test.cpp
  tests/model/logica_com_test.cpp tests/model/nodos_ajuste_test.cpp tests/model/opciones_test.cpp
  tests/model/reglas_ajuste_muestra_test.cpp tests/model/reglas_ajuste_test.cpp tests/model/resumenes_test.cpp
  tests/model/terminos_logica_test.cpp tests/model/texto_info_ajuste_test.cpp
  tests/model/textos_estado_test.cpp tests/model/textos_registros_test.cpp tests/model/textos_valor_test.cpp
  tests/model/unidades_test.cpp tests/model/valores_ajuste_test.cpp tests/model/valores_estado_test.cpp)
setara_fuera_de_lote(tests/platform tests/platform/ini_file_test.cpp tests/platform/message_bus_test.cpp)
setara_fuera_de_lote(tests/profiles tests/profiles/arboles_perfil_test.cpp
  tests/profiles/carpetas_perfiles_test.cpp tests/profiles/conversion_oscilos_test.cpp
  tests/profiles/conversion_sucesos_test.cpp tests/profiles/curvas_usuario_test.cpp
  tests/profiles/datos_sincrofasores_test.cpp tests/profiles/descriptores_ajuste_test.cpp
  tests/profiles/fichero_cfg_test.cpp tests/profiles/formato_perfil_test.cpp
  tests/profiles/gestor_procome_test.cpp tests/profiles/handles_perfil_test.cpp
  tests/profiles/perfiles_muestra_test.cpp tests/profiles/textos_error_p30_test.cpp)
setara_fuera_de_lote(tests/protocol tests/protocol/colocacion_ajustes_test.cpp
  tests/protocol/conversiones_test.cpp tests/protocol/conversor_osc_test.cpp
  tests/protocol/datos_tabulados_test.cpp tests/protocol/estados_p30_test.cpp
  tests/protocol/fachada_p30_test.cpp tests/protocol/faltas_p30_test.cpp tests/protocol/ficheros_p30_test.cpp
  tests/protocol/historicos_p30_test.cpp tests/protocol/lectura_completa_test.cpp
  tests/protocol/logica_equipo_test.cpp tests/protocol/logica_p30_test.cpp tests/protocol/ordenes_test.cpp
  tests/protocol/oscilos_p30_test.cpp tests/protocol/sucesos_p30_test.cpp tests/protocol/texto_pr3_test.cpp
  tests/protocol/transferencia_ajustes_test.cpp)
setara_fuera_de_lote(tests/relay tests/relay/certificados_prueba.cpp tests/relay/rele_dispositivo.cpp
  tests/relay/rele_equipo.cpp tests/relay/rele_equipo_test.cpp tests/relay/rele_main.cpp
  tests/relay/rele_perfil.cpp tests/relay/rele_uso_test.cpp)
setara_fuera_de_lote(tests/sessions tests/sessions/acciones_equipo_test.cpp
  tests/sessions/ajustes_cid_test.cpp tests/sessions/ajustes_relacionados_test.cpp
  tests/sessions/comandos_lote_test.cpp tests/sessions/consistencia_sesion_test.cpp
  tests/sessions/construye_ld_test.cpp tests/sessions/envio_ajustes_test.cpp
  tests/sessions/envios_equipo_test.cpp tests/sessions/fileset_lote_test.cpp
  tests/sessions/lista_configuracion_test.cpp tests/sessions/lista_sesiones_test.cpp
  tests/sessions/modelos_emulados_test.cpp tests/sessions/peticiones_equipo_test.cpp
  tests/sessions/preguntas_dispositivo_test.cpp tests/sessions/registros_rele_test.cpp
  tests/sessions/registros_sin_salvar_test.cpp tests/sessions/sesion_instalacion_test.cpp
  tests/sessions/sesion_procome_test.cpp tests/sessions/sesiones_ui_test.cpp
  tests/sessions/sincrofasores_sesion_test.cpp)
setara_fuera_de_lote(tests/tools/sclmerge tests/tools/sclmerge/sclmerge_test.cpp)
setara_fuera_de_lote(tests/views/records tests/views/records/lista_datos_tabulados_test.cpp
  tests/views/records/lista_estados_test.cpp tests/views/records/lista_faltas_test.cpp
  tests/views/records/lista_historicos_test.cpp tests/views/records/lista_oscilos_test.cpp
  tests/views/records/lista_seniales_test.cpp tests/views/records/lista_sinoptico_test.cpp
  tests/views/records/lista_sucesos_test.cpp tests/views/records/paneles_registros_test.cpp)
setara_fuera_de_lote(tests/views/settings tests/views/settings/edicion_ajustes_test.cpp
  tests/views/settings/edicion_lista_ajustes_test.cpp tests/views/settings/editores_direcciones_test.cpp
  tests/views/settings/editores_numericos_test.cpp tests/views/settings/lista_acciones_test.cpp
  tests/views/settings/lista_grupo_ajustes_test.cpp tests/views/settings/paneles_ajustes_test.cpp
  tests/views/settings/vista_bloques_test.cpp tests/views/settings/vista_entradas_test.cpp)
setara_fuera_de_lote(tests/widgets tests/widgets/combos_opciones_test.cpp tests/widgets/en_bitmap_test.cpp
  tests/widgets/menu_lateral_test.cpp tests/widgets/tipo_ops_dlg_test.cpp tests/widgets/titulo_tip_test.cpp)
setara_fuera_de_lote(tools/sclmerge tools/sclmerge/fusion.cpp)
setara_fuera_de_lote(views/records views/records/diagrama_fasores.cpp views/records/dialogos_registros.cpp
  views/records/filas_registros.cpp views/records/lista_configuracion.cpp views/records/lista_estados.cpp
  views/records/lista_faltas.cpp views/records/lista_historicos.cpp views/records/lista_oscilos.cpp
  views/records/lista_seniales.cpp views/records/lista_sincrofasores.cpp views/records/lista_sinoptico.cpp
  views/records/lista_sucesos.cpp)
setara_fuera_de_lote(views/settings views/settings/editores_numericos.cpp views/settings/filas_ajustes.cpp
  views/settings/lista_grupo_ajustes.cpp views/settings/vista_bloques.cpp views/settings/vista_entradas.cpp)
setara_fuera_de_lote(widgets widgets/combos_opciones.cpp widgets/dialogo_tipo.cpp widgets/traduce.cpp)
