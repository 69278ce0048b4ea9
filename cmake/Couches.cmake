# A symbolic link made anew at each configuration, so that it follows the sources if they move.
function(sonadrin_lien cible lien)
    file(REMOVE "${lien}")
    file(CREATE_LINK "${cible}" "${lien}" SYMBOLIC)
endfunction()

# Each layer compiles against an include root of its own that holds only its own folder. The
# layers below come with what it links; those above are not there, so including one fails to
# build instead of quietly tying the layers together.
function(sonadrin_racine cible dossier)
    set(racine "${PROJECT_BINARY_DIR}/racines/${cible}")
    get_filename_component(parent "${racine}/${dossier}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    sonadrin_lien("${PROJECT_SOURCE_DIR}/${dossier}" "${racine}/${dossier}")
    target_include_directories(${cible} PUBLIC "${racine}")
endfunction()
