# The program as users get it: its version, the install tree and the Debian package.
target_compile_definitions(quorvane PRIVATE QUORVANE_VERSION="${PROJECT_VERSION}")
