# Makes the folder a shop copies to its computer (a "portable" Tarvela: it keeps its data beside
# the program when the folder can be written, as in C:\Tarvela):
#   tarvela.exe, Qt's libraries and plugins (windeployqt), the SQLite and PostgreSQL drivers (with
#   PostgreSQL's client library from -PostgresBin), QtKeychain's DLL, Qt's Portuguese translations in
#   "translations", the Visual C++ run-time libraries and the "licencas" folder.
# Run it in a "x64 Native Tools Command Prompt for VS 2022" (or after vcvars64.bat), with Qt's
# bin folder on PATH (C:\Qt\6.x.y\msvc2019_64\bin), after building in Release (docs/windows.md).
#   .\scripts\implantar-windows.ps1 [-Build build] [-Saida dist\Tarvela] [-PostgresBin DIR] [-Conferir]
# -Conferir starts a copy of the result once (it opens the main window and closes it) and checks
# that it created its database.
param(
    [string]$Build = "build",
    [string]$Saida = "dist\Tarvela",
    [string]$PostgresBin = $env:PGBIN,
    [switch]$Conferir
)
$ErrorActionPreference = "Stop"
$raiz = Split-Path -Parent $PSScriptRoot

function Falhar([string]$texto) { Write-Error $texto; exit 1 }

if (Test-Path $Saida) { Remove-Item -Recurse -Force $Saida }

# The program (and "licencas", when the source tree has it) by the project's install rules.
cmake --install $Build --prefix $Saida --config Release
if ($LASTEXITCODE -ne 0) { Falhar "cmake --install falhou" }
$exe = Join-Path $Saida "tarvela.exe"
if (-not (Test-Path $exe)) { Falhar "tarvela.exe não está em $Saida" }

# Qt's DLLs and plugins; its Portuguese catalogues merged into translations\qt_pt_BR.qm, the first
# place the program looks. The compiler's run-time goes in below as DLLs, not as an installer.
windeployqt --release --no-compiler-runtime --translations pt_BR $exe
if ($LASTEXITCODE -ne 0) { Falhar "windeployqt falhou" }

# The SQLite driver, and PostgreSQL's for the shared archive (with its client library); the others need
# client libraries that do not ship with the program.
Get-ChildItem (Join-Path $Saida "sqldrivers") -Filter *.dll |
    Where-Object { $_.Name -ne "qsqlite.dll" -and $_.Name -ne "qsqlpsql.dll" } | Remove-Item
if (-not (Test-Path (Join-Path $Saida "sqldrivers\qsqlpsql.dll"))) {
    Write-Warning "sqldrivers\qsqlpsql.dll não veio do Qt: o arquivo compartilhado não funciona nesta cópia"
}
if ($PostgresBin -and (Test-Path (Join-Path $PostgresBin "libpq.dll"))) {
    foreach ($padrao in @("libpq.dll", "libssl*.dll", "libcrypto*.dll", "libintl*.dll", "libiconv*.dll",
                          "libwinpthread*.dll", "zlib1.dll")) {
        Get-ChildItem $PostgresBin -Filter $padrao | Copy-Item -Destination $Saida
    }
} else {
    Write-Warning "libpq.dll não encontrada (use -PostgresBin): o arquivo compartilhado não funciona nesta cópia"
}

# The Visual C++ run-time beside the program, so the folder runs without installing anything.
if (-not $env:VCToolsRedistDir) { Falhar "VCToolsRedistDir não definido: use o prompt x64 do Visual Studio" }
$crt = Get-ChildItem (Join-Path $env:VCToolsRedistDir "x64") -Directory -Filter "Microsoft.VC*.CRT" |
    Select-Object -First 1
if (-not $crt) { Falhar "bibliotecas do Visual C++ não encontradas em $env:VCToolsRedistDir" }
Copy-Item (Join-Path $crt.FullName "*.dll") $Saida

$exigidos = @("tarvela.exe", "qt6keychain.dll", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6Network.dll", "Qt6Sql.dll",
              "platforms\qwindows.dll", "sqldrivers\qsqlite.dll", "translations\qt_pt_BR.qm",
              "msvcp140.dll", "vcruntime140.dll", "vcruntime140_1.dll")
if (Test-Path (Join-Path $raiz "licencas")) { $exigidos += "licencas" }
else { Write-Warning "a pasta licencas ainda não existe no código-fonte: a cópia sai sem ela" }
foreach ($item in $exigidos) {
    if (-not (Test-Path (Join-Path $Saida $item))) { Falhar "falta $item em $Saida" }
}

if ($Conferir) {
    # A scratch copy: the check must not leave a database in the folder the shops get.
    $copia = Join-Path ([System.IO.Path]::GetTempPath()) ("tarvela-conferir-" + [guid]::NewGuid())
    Copy-Item -Recurse $Saida $copia
    $env:TARVELA_ABRIR_E_FECHAR = "1"
    $p = Start-Process -FilePath (Join-Path $copia "tarvela.exe") -PassThru -Wait
    Remove-Item Env:\TARVELA_ABRIR_E_FECHAR
    $banco = Test-Path (Join-Path $copia "db\tarvela.db")
    Remove-Item -Recurse -Force $copia
    if ($p.ExitCode -ne 0) { Falhar "a cópia terminou com o código $($p.ExitCode)" }
    if (-not $banco) { Falhar "a cópia não criou db\tarvela.db junto do programa" }
    Write-Host "Conferido: a cópia abriu, criou o banco junto do programa e fechou."
}
Write-Host "Pasta pronta: $Saida"
