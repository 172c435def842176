; Instalador de Tarín para Windows (Inno Setup 6). Lo llama empaquetar.ps1 con la versión, la carpeta ya
; preparada por windeployqt y la de salida; produce Tarin-<versión>.exe, el archivo que baja el actualizador.
#ifndef Version
  #error "Falta /DVersion=x.y.z"
#endif
#ifndef Origen
  #error "Falta /DOrigen=<carpeta con tarin.exe y sus bibliotecas>"
#endif
#ifndef Salida
  #define Salida "."
#endif
#ifndef Raiz
  #define Raiz "..\.."
#endif

[Setup]
AppId={{6A1C1C55-8C1E-4C4B-9E0B-3F1D2B7A9D11}
AppName=Tarín
AppVersion={#Version}
AppPublisher=Tarín
DefaultDirName={autopf}\Tarin
DefaultGroupName=Tarín
DisableProgramGroupPage=yes
OutputDir={#Salida}
OutputBaseFilename=Tarin-{#Version}
SetupIconFile={#Raiz}\assets\tarin.ico
UninstallDisplayIcon={app}\tarin.exe
Compression=lzma2
SolidCompression=yes
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
PrivilegesRequired=admin
; La caja que se actualiza cierra el programa antes de copiar.
CloseApplications=yes
MinVersion=10.0

[Languages]
Name: "es"; MessagesFile: "compiler:Languages\Spanish.isl"

[Tasks]
Name: "escritorio"; Description: "Acceso directo en el escritorio"

[Files]
Source: "{#Origen}\*"; DestDir: "{app}"; Flags: recursesubdirs ignoreversion

[Icons]
Name: "{group}\Tarín"; Filename: "{app}\tarin.exe"
Name: "{autodesktop}\Tarín"; Filename: "{app}\tarin.exe"; Tasks: escritorio

[Run]
Filename: "{app}\tarin.exe"; Description: "Abrir Tarín"; Flags: nowait postinstall skipifsilent
