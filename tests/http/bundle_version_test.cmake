# A browser that kept the modules of an earlier program must get the new ones: the embedding of a
# scratch copy of the bundles, before and after one of its files changes.
# Run as a script: cmake -DSOURCES=<checkout> -DTRAVAIL=<scratch folder> -P bundle_version_test.cmake

cmake_minimum_required(VERSION 3.25)

set(bundles "${TRAVAIL}/bundles")
set(sortie "${TRAVAIL}/bundle_data.cpp")
file(REMOVE_RECURSE "${TRAVAIL}")
file(MAKE_DIRECTORY "${TRAVAIL}")
file(COPY "${SOURCES}/bundles" DESTINATION "${TRAVAIL}")

# Embeds the scratch bundles at the time `secondes` (the generator reads the clock through
# SOURCE_DATE_EPOCH) and gives the version and the time of the output.
function(embarquer secondes)
  set(ENV{SOURCE_DATE_EPOCH} "${secondes}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DBUNDLES_DIR=${bundles} -DOUTPUT=${sortie}
            -P "${SOURCES}/cmake/embed_bundles.cmake"
    RESULT_VARIABLE r ERROR_VARIABLE erreurs)
  if(NOT r EQUAL 0 OR erreurs)
    message(FATAL_ERROR "embedding failed (${r}): ${erreurs}")
  endif()
  file(READ "${sortie}" texte)
  if(NOT texte MATCHES "VersionBundles\\(\\) { return \"([0-9a-f]+)\"; }")
    message(FATAL_ERROR "no version in the output")
  endif()
  set(version "${CMAKE_MATCH_1}" PARENT_SCOPE)
  if(NOT texte MATCHES "SecondesBundles\\(\\) { return ([0-9]+)LL; }")
    message(FATAL_ERROR "no time in the output")
  endif()
  set(date "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(texte "${texte}" PARENT_SCOPE)
endfunction()

# How many embedded URLs name `version`: "?v=<version>" as the bytes of the stored files.
function(compter texte version sortie)
  string(HEX "?v=${version}" hex)
  string(REGEX REPLACE "(..)" "0x\\1,[\n]?" motif "${hex}")
  string(REGEX MATCHALL "${motif}" trouves "${texte}")
  list(LENGTH trouves n)
  set(${sortie} ${n} PARENT_SCOPE)
endfunction()

function(attendre quoi obtenu attendu)
  if(NOT "${obtenu}" STREQUAL "${attendu}")
    message(FATAL_ERROR "${quoi}: ${obtenu}, expected ${attendu}")
  endif()
endfunction()

embarquer(1800000000)
set(v1 "${version}")
attendre("time of the first embedding" "${date}" 1800000000)
compter("${texte}" "${v1}" urls)
# Five start pages with their icon, style sheets, script and announced modules, and the imports.
if(urls LESS 60)
  message(FATAL_ERROR "only ${urls} URLs name the version")
endif()
set(premier "${texte}")

# Nothing changed: the output is left as it was, time included, so nothing is rebuilt and the
# browsers' copies stay good.
embarquer(1800000100)
attendre("time after an embedding without change" "${date}" 1800000000)
if(NOT texte STREQUAL premier)
  message(FATAL_ERROR "the output changed although the bundles did not")
endif()

# One shared module changes: every URL names the new version, none the old one, and the time
# moves on, so that a browser revalidating its old copy gets the new file.
file(APPEND "${bundles}/common/format.js" "\n// changed\n")
embarquer(1800000200)
if(version STREQUAL v1)
  message(FATAL_ERROR "the version did not change with the bundle")
endif()
attendre("time after a change" "${date}" 1800000200)
compter("${texte}" "${v1}" anciennes)
attendre("URLs naming the old version" "${anciennes}" 0)
compter("${texte}" "${version}" nouvelles)
attendre("URLs naming the new version" "${nouvelles}" "${urls}")

# The same sources give the same version again.
file(COPY "${SOURCES}/bundles/common/format.js" DESTINATION "${bundles}/common")
embarquer(1800000300)
attendre("version of the original sources" "${version}" "${v1}")

file(REMOVE_RECURSE "${TRAVAIL}")
