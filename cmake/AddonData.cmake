# The modules' data, laid out as the simulator's tree: class configs under
# Config/Vessels, meshes under Meshes, sounds under Sound.
# (Only the vessels' configs: our host's planet config is its own, never the
# simulator's.)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Config/Vessels/ DESTINATION Config/Vessels)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Meshes/ DESTINATION Meshes)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Sound/ DESTINATION Sound)
