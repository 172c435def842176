# Utilidades de construcción comunes.

# Cabeceras precompiladas: Qt y QCoro pesan más que el código propio de casi cada archivo. Una por
# biblioteca. Las pruebas no la reusan: las macros de QtTest cambian con la carpeta de cada una.
set(TARIN_PCH_BASE
    <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QDateTime>
    <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument> <QPointer>
    <functional> <memory> <optional>)
set(TARIN_PCH_NUCLEO ${TARIN_PCH_BASE} <QCoroTask>)
set(TARIN_PCH_SERVIDOR ${TARIN_PCH_BASE} <QSqlQuery> <QSqlDatabase>)
set(TARIN_PCH_APP ${TARIN_PCH_NUCLEO}
    <QWidget> <QLabel> <QPushButton> <QLineEdit> <QBoxLayout> <QPainter>)
set(TARIN_PCH_PRUEBAS ${TARIN_PCH_APP} <QTcpServer> <QTemporaryDir>)

# Prueba QtTest registrada en CTest; corre sin pantalla.
#   tarin_prueba(NOMBRE FUENTES a.cpp b.cpp LIBS tarin_app ...)
function(tarin_prueba nombre)
    cmake_parse_arguments(P "" "TIEMPO" "FUENTES;LIBS" ${ARGN})
    add_executable(${nombre} ${P_FUENTES})
    target_link_libraries(${nombre} PRIVATE Qt6::Test ${P_LIBS})
    add_test(NAME ${nombre} COMMAND ${nombre})
    if(NOT P_TIEMPO)
        set(P_TIEMPO 120)
    endif()
    set(entorno "QT_QPA_PLATFORM=offscreen;TARIN_PRUEBAS=1;TARIN_SIN_ESPEJO=1;TARIN_SIN_ACTUALIZADOR=1;QT_LOGGING_RULES=qt.qpa.*=false;TARIN_AJUSTES=${CMAKE_CURRENT_BINARY_DIR}/ajustes-${nombre}.ini")
    if(TARGET tarin-tienda)
        list(APPEND entorno "TARIN_TIENDA_BIN=$<TARGET_FILE:tarin-tienda>")
    endif()
    set_tests_properties(${nombre} PROPERTIES TIMEOUT ${P_TIEMPO} ENVIRONMENT "${entorno}")
endfunction()

# El núcleo no puede usar QtWidgets: falla la construcción si un archivo del núcleo lo incluye.
function(tarin_verificar_sin_widgets objetivo directorio)
    get_target_property(incs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    set(widgets_dir "")
    foreach(d IN LISTS incs)
        if(d MATCHES "/QtWidgets$")
            set(widgets_dir "${d}")
        endif()
    endforeach()
    add_custom_target(${objetivo}_sin_widgets
        COMMAND ${CMAKE_COMMAND} -DDIR=${directorio} -DWIDGETS_DIR=${widgets_dir}
                -P ${PROJECT_SOURCE_DIR}/cmake/VerificarSinWidgets.cmake
        COMMENT "Comprobando que el núcleo no incluye QtWidgets"
        VERBATIM)
    add_dependencies(${objetivo} ${objetivo}_sin_widgets)
endfunction()
