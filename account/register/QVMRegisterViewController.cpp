#include "account/register/QVMRegisterViewController.h"

FND_REGISTER_CLASS(QVMRegisterViewController);
