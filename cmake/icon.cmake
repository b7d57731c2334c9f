# The program's icon, drawn once in app/icon.svg. librsvg's rsvg-convert
# renders each PNG of it at build time: the .exe's icon images and the hosted
# page's icons. Its output has no time or path in it: the same drawing gives
# the same bytes.
find_program(VALTHORNIQUEMAR_RSVG_CONVERT rsvg-convert REQUIRED)
set(VALTHORNIQUEMAR_ICON_SVG ${PROJECT_SOURCE_DIR}/app/icon.svg)

# icon_png(OUTPUT SIZE [BACKGROUND COLOUR]): the drawing SIZE px square. With
# a background, the tile a phone masks (Android's maskable icon, an iPhone's
# home screen): opaque, the drawing smaller in its middle, all of it inside
# the circle of 40 % of SIZE around the centre that every mask keeps. The
# drawing's farthest points, the feet of its outer pins, are 0.51 of its size
# from its centre; drawn at 23/32 of SIZE (rounded down to a multiple of 16
# px, for sharp edges) they stay within 0.37 of SIZE.
function(icon_png output size)
  cmake_parse_arguments(PARSE_ARGV 2 icon "" "BACKGROUND" "")
  if(icon_BACKGROUND)
    math(EXPR drawing "${size} * 23 / 32 / 16 * 16")
    math(EXPR margin "(${size} - ${drawing}) / 2")
    set(placing --page-width ${size} --page-height ${size} --left ${margin} --top ${margin}
      --background-color ${icon_BACKGROUND})
  else()
    set(drawing ${size})
    set(placing "")
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${VALTHORNIQUEMAR_RSVG_CONVERT} --width ${drawing} --height ${drawing} ${placing}
      --output ${output} ${VALTHORNIQUEMAR_ICON_SVG}
    DEPENDS ${VALTHORNIQUEMAR_ICON_SVG}
    VERBATIM)
endfunction()
