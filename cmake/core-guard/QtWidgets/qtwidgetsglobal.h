// Found before Qt's own header when src/core is compiled: the core shows no
// windows, so QtWidgets is for src/gui only.
#error "src/core includes QtWidgets: the core links no GUI module; tell through Notice and CoreEvents instead"
