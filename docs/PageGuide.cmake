# Writes the user's guide as a complete HTML page from its Markdown, with cmark-gfm:
#   cmake -DCMARK_GFM=<cmark-gfm> -DSOURCE=<guide.md> -DSORTIE=<guide.html> -P PageGuide.cmake
cmake_minimum_required(VERSION 3.22)

foreach(variable CMARK_GFM SOURCE SORTIE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "PageGuide.cmake : -D${variable}=… manque")
    endif()
endforeach()

# Raw HTML stays escaped (no --unsafe): the guide is plain Markdown with GitHub's tables.
execute_process(
    COMMAND "${CMARK_GFM}" --extension table --to html "${SOURCE}"
    OUTPUT_VARIABLE corps
    RESULT_VARIABLE code
    ERROR_VARIABLE erreurs)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "cmark-gfm a échoué (${code}) sur ${SOURCE} : ${erreurs}")
endif()

# The title is the first level-one heading.
string(REGEX MATCH "<h1>([^<]*)</h1>" titre "${corps}")
set(titre "${CMAKE_MATCH_1}")
if(titre STREQUAL "")
    message(FATAL_ERROR "${SOURCE} n'a pas de titre (# …)")
endif()

# cmark-gfm gives headings no id; GitHub gives each one from its text, and the guide's links to its
# own sections are written for GitHub. The same ids here, for headings made of words, spaces,
# hyphens and code: lower case, spaces to hyphens, everything else that is not a letter or a digit
# dropped.
set(resultat "")
set(reste "${corps}")
while(TRUE)
    string(REGEX MATCH "<h([2-6])>([^\n]*)</h[2-6]>" titre_section "${reste}")
    if(titre_section STREQUAL "")
        break()
    endif()
    set(niveau "${CMAKE_MATCH_1}")
    set(texte "${CMAKE_MATCH_2}")
    string(FIND "${reste}" "${titre_section}" position)
    string(SUBSTRING "${reste}" 0 ${position} avant)
    string(LENGTH "${titre_section}" longueur)
    math(EXPR suite "${position} + ${longueur}")
    string(SUBSTRING "${reste}" ${suite} -1 reste)

    string(REGEX REPLACE "<[^>]*>" "" ancre "${texte}")
    string(TOLOWER "${ancre}" ancre)
    # TOLOWER knows only ASCII: the capitals a French heading may start with.
    foreach(paire "É;é" "È;è" "Ê;ê" "À;à" "Â;â" "Ç;ç" "Î;î" "Ô;ô" "Û;û")
        list(GET paire 0 majuscule)
        list(GET paire 1 minuscule)
        string(REPLACE "${majuscule}" "${minuscule}" ancre "${ancre}")
    endforeach()
    string(REGEX REPLACE "&[a-z]+;" "" ancre "${ancre}")
    foreach(ponctuation "’" "«" "»" "–" "—" "…" " " " ")
        string(REPLACE "${ponctuation}" "" ancre "${ancre}")
    endforeach()
    string(REGEX REPLACE "[][!\"#$%&'()*+,./:;<=>?@\\^`{|}~]" "" ancre "${ancre}")
    string(REPLACE " " "-" ancre "${ancre}")

    string(APPEND resultat "${avant}<h${niveau} id=\"${ancre}\">${texte}</h${niveau}>")
endwhile()
string(APPEND resultat "${reste}")

set(style [=[
body { max-width: 50rem; margin: 2rem auto; padding: 0 1rem; font: 1rem/1.55 "DejaVu Sans", "Segoe UI", sans-serif; color: #1f1d24; background: #fdfcfa; }
h1, h2, h3, h4 { line-height: 1.25; color: #17151f; }
h1 { font-size: 2rem; border-bottom: 3px solid #e11d48; padding-bottom: .3rem; }
h2 { font-size: 1.5rem; margin-top: 2.5rem; border-bottom: 1px solid #dddbe6; padding-bottom: .2rem; }
h3 { font-size: 1.2rem; margin-top: 1.8rem; }
a { color: #b4233c; }
code, pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: .9em; background: #f1eff5; border-radius: 4px; }
code { padding: .1em .3em; }
pre { padding: .8rem 1rem; overflow-x: auto; line-height: 1.4; }
pre code { padding: 0; background: none; }
table { border-collapse: collapse; margin: 1rem 0; }
th, td { border: 1px solid #cbc8d8; padding: .35rem .6rem; vertical-align: top; text-align: left; }
th { background: #f1eff5; }
img { max-width: 100%; height: auto; border-radius: 6px; box-shadow: 0 3px 12px rgba(0, 0, 0, .25); }
blockquote { margin: 1rem 0; padding: .2rem 1rem; border-left: 4px solid #ea580c; background: #fff5ee; }
]=])

file(WRITE "${SORTIE}" "<!DOCTYPE html>
<html lang=\"fr\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${titre}</title>
<style>${style}</style>
</head>
<body>
${resultat}</body>
</html>
")

