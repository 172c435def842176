# Prepara tarin.exe con sus bibliotecas, lo firma con el certificado de la tienda si se da uno, y arma el
# instalador Tarin-<versión>.exe con Inno Setup (también firmado).
#
#   .\empaquetado\windows\empaquetar.ps1 -Compilacion build -Qt C:\Qt\6.4.2\msvc2019_64 -Dependencias C:\tarin-deps `
#       [-Certificado C:\firmas\tienda.pfx]
#
# La clave del certificado se lee de la variable TARIN_CLAVE_CERTIFICADO, nunca de la línea de órdenes.
param(
    [Parameter(Mandatory = $true)][string]$Compilacion,
    [Parameter(Mandatory = $true)][string]$Qt,
    [string]$Dependencias = "",
    [string]$Certificado = "",
    [string]$Salida = "dist",
    [string]$Sello = "http://timestamp.digicert.com"
)
$ErrorActionPreference = "Stop"
$raiz = Resolve-Path (Join-Path $PSScriptRoot "..\..")

# La versión sale del mismo lugar que la del programa y la del recurso: project(... VERSION x.y.z).
$cmake = Get-Content (Join-Path $raiz "CMakeLists.txt") -Raw
if ($cmake -notmatch 'project\(Tarin VERSION ([0-9]+\.[0-9]+\.[0-9]+)') { throw "No encuentro la versión del proyecto" }
$version = $Matches[1]

$preparado = Join-Path $Salida "tarin-$version"
if (Test-Path $preparado) { Remove-Item -Recurse -Force $preparado }
New-Item -ItemType Directory -Force $preparado | Out-Null
Copy-Item (Join-Path $Compilacion "host\tarin.exe") $preparado
& (Join-Path $Qt "bin\windeployqt.exe") --release --no-translations (Join-Path $preparado "tarin.exe")
if ($LASTEXITCODE -ne 0) { throw "windeployqt falló" }
if ($Dependencias) {
    # QtKeychain y lo demás que se compiló aparte.
    Get-ChildItem (Join-Path $Dependencias "bin") -Filter *.dll | Copy-Item -Destination $preparado
}

function Firmar([string]$archivo) {
    if (-not $Certificado) { return }
    $clave = $env:TARIN_CLAVE_CERTIFICADO
    $argumentos = @("sign", "/fd", "SHA256", "/tr", $Sello, "/td", "SHA256", "/f", $Certificado)
    if ($clave) { $argumentos += @("/p", $clave) }
    & signtool.exe @argumentos $archivo
    if ($LASTEXITCODE -ne 0) { throw "signtool no pudo firmar $archivo" }
}

Firmar (Join-Path $preparado "tarin.exe")
& iscc.exe "/DVersion=$version" "/DOrigen=$(Resolve-Path $preparado)" "/DSalida=$(Resolve-Path $Salida)" `
    "/DRaiz=$raiz" (Join-Path $PSScriptRoot "tarin.iss")
if ($LASTEXITCODE -ne 0) { throw "Inno Setup falló" }
$instalador = Join-Path $Salida "Tarin-$version.exe"
Firmar $instalador
Write-Host "Listo: $instalador"
