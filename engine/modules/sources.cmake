# The modules an installer carries: support items, the hook, progress and download modules and
# the 3-D controls library.
list(APPEND VASK_ENGINE_WIN32_SOURCES
)
