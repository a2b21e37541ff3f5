# The layer table: the one place that says which folder of src/ may use which.
#
# One row per layer, bottom first: "folder: the layers it uses directly". A layer may include
# the headers of the layers its row names and of everything those use in turn, and nothing else
# of the project. A row names only rows above it, so every dependency points down.
#
# Read by src/CMakeLists.txt (each layer's DEPS must reach exactly the layers its row reaches)
# and by scripts/check-layers.cmake (every #include of src/ must be allowed here), which runs at
# configure time, in the build and as the test "layers".
set(MV_LAYER_TABLE
  "platform/core:"
  "platform/db:"
  "platform/gui: platform/core"
  "platform/richtext:"
  "platform/reportengine: platform/db platform/core"
  "platform/mailstore:"
  "data: platform/db platform/core"
  "ui: data platform/gui platform/richtext"
  "categories: ui"
  "reports: categories platform/reportengine"
  "addressbook: reports"
  "journals: reports"
  "calendar: reports"
  "import: addressbook journals platform/mailstore"
  "app: import calendar"
  "main.cpp: app"
)

# mv_layer_table_load(): sets MV_LAYERS (the folders, bottom first) and, for each layer L,
# MV_LAYER_USES_<L> (its row) and MV_LAYER_REACH_<L> (every layer below it that it may use),
# with "/" and "." in L spelt "_". Fails on a row that names a layer not above it.
macro(mv_layer_table_load)
  set(MV_LAYERS "")
  foreach(_row IN LISTS MV_LAYER_TABLE)
    string(REGEX MATCH "^([^:]+):(.*)$" _m "${_row}")
    if(NOT _m)
      message(FATAL_ERROR "Layers.cmake: a row is not \"layer: uses...\": ${_row}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" _layer)
    string(STRIP "${CMAKE_MATCH_2}" _uses)
    separate_arguments(_uses UNIX_COMMAND "${_uses}")
    string(MAKE_C_IDENTIFIER "${_layer}" _key)
    set(_reach "")
    foreach(_u IN LISTS _uses)
      if(NOT _u IN_LIST MV_LAYERS)
        message(FATAL_ERROR "Layers.cmake: ${_layer} uses ${_u}, which is not a layer listed "
                            "above it; dependencies point down only")
      endif()
      string(MAKE_C_IDENTIFIER "${_u}" _ukey)
      list(APPEND _reach ${_u} ${MV_LAYER_REACH_${_ukey}})
    endforeach()
    list(REMOVE_DUPLICATES _reach)
    set(MV_LAYER_USES_${_key} ${_uses})
    set(MV_LAYER_REACH_${_key} ${_reach})
    list(APPEND MV_LAYERS ${_layer})
  endforeach()
endmacro()

# mv_layer_of(<out> <path relative to src/>): the layer a file belongs to (the longest layer
# folder that holds it, or main.cpp), or "" when it belongs to none.
function(mv_layer_of out rel)
  set(_best "")
  foreach(_l IN LISTS MV_LAYERS)
    string(LENGTH "${_l}" _n)
    string(LENGTH "${_best}" _bn)
    if(rel STREQUAL _l)
      set(_best "${_l}")
    elseif(_n GREATER _bn)
      string(FIND "${rel}" "${_l}/" _at)
      if(_at EQUAL 0)
        set(_best "${_l}")
      endif()
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()
