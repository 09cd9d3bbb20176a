#include "platform/log/Log.h"

int main(int argc, char** argv)
{
    ENGINE_LOG("velli: starting");
    return 0;
}
