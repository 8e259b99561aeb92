# Writes the C++ source that carries the browser applications inside the program.
# Run as a script: cmake -DBUNDLES_DIR=<bundles> -DOUTPUT=<file.cpp> -P embed_bundles.cmake
#
# Each application folder becomes one entry table; bundles/common/ is added to every table
# under "common/" (a file of the application's own with the same path wins). Entries are sorted
# by path and named after the bundle's prefix and their number from 1.
#
# Browsers keep the modules they loaded; so that a new start page never runs with old ones, every
# URL by which an application loads its own files carries "?v=<version>", a digest of all the
# bundle files: the imports of the modules, and the scripts, style sheets and icon of index.html.
# index.html also announces every module it reaches (<link rel="modulepreload">) so that the
# browser fetches them side by side instead of one import after the other.

cmake_minimum_required(VERSION 3.25)

if(NOT BUNDLES_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "embed_bundles.cmake needs BUNDLES_DIR and OUTPUT")
endif()

# folder;resource prefix;accessor case
set(applications
  "borne BORNE Borne"
  "acces ACCES Acces"
  "serveurweb SWEB ServeurWeb"
  "planning PLTV Planning"
  "abonnement CONTACT Abonnement")

function(type_mime chemin sortie)
  string(TOLOWER "${chemin}" bas)
  string(REGEX MATCH "\\.[^./]*$" ext "${bas}")
  if(ext MATCHES "^\\.(ai|htaccess|less|log|map|txt)$")
    set(t "text/plain")
  elseif(ext STREQUAL ".css")
    set(t "text/css")
  elseif(ext STREQUAL ".eot")
    set(t "application/vnd.ms-fontobject")
  elseif(ext STREQUAL ".gif")
    set(t "image/gif")
  elseif(ext STREQUAL ".html")
    set(t "text/html")
  elseif(ext STREQUAL ".ico")
    set(t "image/x-icon")
  elseif(ext STREQUAL ".jpg")
    set(t "image/jpeg")
  elseif(ext STREQUAL ".js")
    set(t "application/javascript")
  elseif(ext STREQUAL ".json")
    set(t "application/json")
  elseif(ext STREQUAL ".png")
    set(t "image/png")
  elseif(ext STREQUAL ".svg")
    set(t "image/svg+xml")
  elseif(ext STREQUAL ".ttf")
    set(t "application/x-font-ttf")
  elseif(ext STREQUAL ".woff")
    set(t "application/font-woff")
  elseif(ext STREQUAL ".woff2")
    set(t "application/font-woff2")
  else()
    message(WARNING "bundle file ${chemin}: no type for its extension, sent as octet-stream")
    set(t "application/octet-stream")
  endif()
  set(${sortie} "${t}" PARENT_SCOPE)
endfunction()

# The same sources give the same version, so that an unchanged bundle leaves the program as it is.
file(GLOB_RECURSE tous RELATIVE "${BUNDLES_DIR}" "${BUNDLES_DIR}/*")
list(SORT tous)
set(empreintes "")
foreach(f IN LISTS tous)
  file(MD5 "${BUNDLES_DIR}/${f}" md5)
  string(APPEND empreintes "${f} ${md5}\n")
endforeach()
file(MD5 "${CMAKE_CURRENT_LIST_FILE}" md5)
string(APPEND empreintes "${md5}\n")
string(SHA256 version "${empreintes}")
string(SUBSTRING "${version}" 0 12 version)

# The relative specifiers ("./x.js", "../common/x.js") of a module's static imports.
function(imports_statiques texte sortie)
  set(liste "")
  foreach(q IN ITEMS "\"" "'")
    string(REGEX MATCHALL "(from|import)[ \t\r\n]*${q}\\.\\.?/[^${q}?]*\\.js${q}" trouves "${texte}")
    foreach(t IN LISTS trouves)
      string(REGEX REPLACE "^.*${q}(.*)${q}$" "\\1" specifieur "${t}")
      list(APPEND liste "${specifieur}")
    endforeach()
  endforeach()
  set(${sortie} "${liste}" PARENT_SCOPE)
endfunction()

# Every module that the scripts `racines` reach through static imports, themselves first: paths
# inside the application, each once, in the order the browser meets them. Reads the application's
# files from the variables source_<path> of the caller.
function(modules_atteints racines sortie)
  set(a_voir "${racines}")
  set(vus "")
  while(a_voir)
    list(POP_FRONT a_voir module)
    if(module IN_LIST vus)
      continue()
    endif()
    if(NOT DEFINED "source_${module}")
      message(WARNING "bundle module ${module} is imported but is not in the bundle")
      continue()
    endif()
    list(APPEND vus "${module}")
    file(READ "${source_${module}}" js)
    imports_statiques("${js}" specifieurs)
    cmake_path(GET module PARENT_PATH dossierModule)
    foreach(s IN LISTS specifieurs)
      cmake_path(APPEND dossierModule "${s}" OUTPUT_VARIABLE cible)
      cmake_path(NORMAL_PATH cible)
      list(APPEND a_voir "${cible}")
    endforeach()
  endwhile()
  set(${sortie} "${vus}" PARENT_SCOPE)
endfunction()

# A module's own imports, static and dynamic, name the version.
function(versionner_imports variable)
  set(texte "${${variable}}")
  foreach(q IN ITEMS "\"" "'")
    string(REGEX REPLACE "((from|import)[ \t\r\n]*\\(?[ \t\r\n]*${q}\\.\\.?/[^${q}?]*\\.js)${q}"
           "\\1?v=${version}${q}" texte "${texte}")
  endforeach()
  set(${variable} "${texte}" PARENT_SCOPE)
endfunction()

# The start page: its scripts, style sheets and icon name the version, and the modules its scripts
# reach are announced before the first of them.
function(versionner_page_de_depart variable)
  set(texte "${${variable}}")
  string(REGEX MATCHALL "<script[^>]*type=\"module\"[^>]*>" scripts "${texte}")
  set(racines "")
  foreach(s IN LISTS scripts)
    if(s MATCHES "src=\"([^\"?]+)\"")
      set(racine "${CMAKE_MATCH_1}")
      cmake_path(NORMAL_PATH racine)
      list(APPEND racines "${racine}")
    endif()
  endforeach()
  modules_atteints("${racines}" modules)
  if(racines)
    list(REMOVE_ITEM modules ${racines})
  endif()

  string(REGEX REPLACE "((src|href)=\"[A-Za-z0-9_.][A-Za-z0-9_./-]*\\.(js|css|ico))\""
         "\\1?v=${version}\"" texte "${texte}")
  if(modules AND texte MATCHES "\n([ \t]*)<script[^>]*type=\"module\"")
    set(marge "${CMAKE_MATCH_1}")
    string(FIND "${texte}" "${CMAKE_MATCH_0}" debut)
    math(EXPR debut "${debut} + 1")
    set(liens "")
    foreach(m IN LISTS modules)
      string(APPEND liens "${marge}<link rel=\"modulepreload\" href=\"${m}?v=${version}\">\n")
    endforeach()
    string(SUBSTRING "${texte}" 0 ${debut} avant)
    string(SUBSTRING "${texte}" ${debut} -1 apres)
    set(texte "${avant}${liens}${apres}")
  endif()
  set(${variable} "${texte}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE communs RELATIVE "${BUNDLES_DIR}/common" "${BUNDLES_DIR}/common/*")
list(SORT communs)

set(donnees "")
set(tables "")
set(acces "")
set(n 0)
foreach(app IN LISTS applications)
  string(REPLACE " " ";" app "${app}")
  list(GET app 0 dossier)
  list(GET app 1 prefixe)
  list(GET app 2 nomEnum)

  file(GLOB_RECURSE propres RELATIVE "${BUNDLES_DIR}/${dossier}" "${BUNDLES_DIR}/${dossier}/*")
  list(SORT propres)
  set(entrees "")
  foreach(f IN LISTS propres)
    list(APPEND entrees "${f}|${BUNDLES_DIR}/${dossier}/${f}")
  endforeach()
  foreach(f IN LISTS communs)
    if(NOT "common/${f}" IN_LIST propres)
      list(APPEND entrees "common/${f}|${BUNDLES_DIR}/common/${f}")
    endif()
  endforeach()
  # This application's files by path, for the modules its start page reaches.
  foreach(e IN LISTS entrees)
    string(REPLACE "|" ";" e "${e}")
    list(GET e 0 relatif)
    list(GET e 1 "source_${relatif}")
  endforeach()

  set(table "const EntreeBundle t${prefixe}[] = {\n")
  set(numero 0)
  foreach(e IN LISTS entrees)
    string(REPLACE "|" ";" e "${e}")
    list(GET e 0 relatif)
    list(GET e 1 source)
    math(EXPR numero "${numero} + 1")
    string(LENGTH "000${numero}" l)
    math(EXPR debut "${l} - 4")
    string(SUBSTRING "000${numero}" ${debut} 4 quatre)
    # The shared files are stored once, whatever the number of bundles that carry them.
    string(MD5 cle "${source}")
    if(NOT DEFINED symbole_${cle})
      math(EXPR n "${n} + 1")
      if(relatif STREQUAL "index.html")
        file(READ "${source}" texte)
        versionner_page_de_depart(texte)
        string(HEX "${texte}" hex)
      elseif(relatif MATCHES "\\.js$")
        file(READ "${source}" texte)
        versionner_imports(texte)
        string(HEX "${texte}" hex)
      else()
        file(READ "${source}" hex HEX)
      endif()
      string(LENGTH "${hex}" lh)
      math(EXPR taille "${lh} / 2")
      if(taille EQUAL 0)
        set(octets "0")
      else()
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${hex}")
        # Lines of reasonable length for the compiler's diagnostics.
        string(REGEX REPLACE "((0x..,){32})" "\\1\n" octets "${octets}")
      endif()
      string(APPEND donnees "const unsigned char d${n}[] = {\n${octets}};\n")
      set(symbole_${cle} "d${n}")
      set(taille_${cle} "${taille}")
    endif()
    type_mime("${relatif}" mime)
    string(APPEND table "    {\"${prefixe}${quatre}\", \"${relatif}\", \"${mime}\", ${symbole_${cle}}, ${taille_${cle}}},\n")
  endforeach()
  if(numero EQUAL 0)
    message(FATAL_ERROR "bundle ${dossier} has no file")
  endif()
  string(APPEND table "};\n")
  string(APPEND tables "${table}")
  string(APPEND acces "    case Application::${nomEnum}: return t${prefixe};\n")
  foreach(e IN LISTS entrees)
    string(REPLACE "|" ";" e "${e}")
    list(GET e 0 relatif)
    unset("source_${relatif}")
  endforeach()
endforeach()

set(texte "// Generated by cmake/embed_bundles.cmake from the bundles folder. Do not edit.
#include \"http/bundle_data.hpp\"

namespace valdrix {
namespace {
${donnees}
${tables}}  // namespace

std::span<const EntreeBundle> EntreesBundle(Application application) {
  switch (application) {
${acces}  }
  return {};
}

std::string_view VersionBundles() { return \"${version}\"; }
std::int64_t SecondesBundles() { return @SECONDES@LL; }

}  // namespace valdrix
")

# Only touch the output when its content changed, so an unchanged bundle does not rebuild the
# program; its time then stays that of the content the program carries.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" ancien)
  if(ancien MATCHES "SecondesBundles\\(\\) { return ([0-9]+)LL; }")
    string(REPLACE "@SECONDES@" "${CMAKE_MATCH_1}" inchange "${texte}")
    if(ancien STREQUAL inchange)
      return()
    endif()
  endif()
endif()
string(TIMESTAMP maintenant "%s" UTC)
string(REPLACE "@SECONDES@" "${maintenant}" texte "${texte}")
file(WRITE "${OUTPUT}" "${texte}")
