// The C maths functions the simulator's SDK headers call in inline code.
#pragma once

extern "C" {
double sqrt(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);
double acos(double x);
double fabs(double x);
double fmod(double x, double y);
double floor(double x);
double ceil(double x);
double pow(double x, double y);
double exp(double x);
double log(double x);
float sqrtf(float x);
float fabsf(float x);
}
