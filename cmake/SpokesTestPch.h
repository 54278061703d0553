// Precompiled for the test programs: the modules' set plus GoogleTest.
#pragma once

#include "SpokesPch.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
