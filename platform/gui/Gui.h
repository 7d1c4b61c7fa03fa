// The visual controls: everything a program includes to build forms and run them.
#pragma once

#include "platform/gui/Button.h"
#include "platform/gui/Control.h"
#include "platform/gui/Edit.h"
#include "platform/gui/EventLoop.h"
#include "platform/gui/Form.h"
#include "platform/gui/Memo.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Registration.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TreeView.h"
