# Copies the plug-in's resources into the bundle: Info.plist into Contents,
# everything else but the nibs' generator script into Contents/Resources.
# Files removed from RESOURCES leave the bundle too. Run with -DRESOURCES=<source folder> -DBUNDLE=<bundle>.

file(REMOVE_RECURSE ${BUNDLE}/Contents/Resources)
file(REMOVE ${BUNDLE}/Contents/Info.plist)
file(MAKE_DIRECTORY ${BUNDLE}/Contents/Resources)

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${RESOURCES} ${RESOURCES}/*)
foreach(entry ${entries})
  if(entry STREQUAL "generate")
    continue()
  elseif(entry STREQUAL "Info.plist")
    file(COPY ${RESOURCES}/Info.plist DESTINATION ${BUNDLE}/Contents)
  else()
    file(COPY ${RESOURCES}/${entry} DESTINATION ${BUNDLE}/Contents/Resources)
  endif()
endforeach()
