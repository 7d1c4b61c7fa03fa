// The internet access components: errors, the WinInet call layer and URL routines, the option
// set, the component base with its status bridge, the session, the connection and the request.
#pragma once

#include "inet/InternetComponent.h"
#include "inet/InternetConnection.h"
#include "inet/InternetRequest.h"
#include "inet/InternetSession.h"
#include "inet/WinInetApi.h"
#include "inet/WinInetErrors.h"
#include "inet/WinInetOptions.h"
