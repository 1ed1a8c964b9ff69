#!/bin/sh
# A Poklady bot in plain sh: sweeps the board row by row like a snake, turning where a wall
# or the edge refuses a move. It shows the protocol rather than good play.

across=P  # along the row
down=D    # to the next row
last=
refused=0

flip() {
    case $1 in
    P) echo L ;; L) echo P ;; D) echo N ;; N) echo D ;;
    esac
}

while read -r count; do
    first=
    i=0
    while [ "$i" -lt "$count" ]; do
        IFS= read -r line
        [ "$i" -eq 0 ] && first=$line
        i=$((i + 1))
    done
    case $first in
    "Konec hry"*) exit 0 ;;
    Chyba*)
        refused=$((refused + 1))
        case $refused in
        1) move=$down ;;
        2) down=$(flip "$down"); move=$down ;;
        *) across=$(flip "$across"); move=$across; refused=0 ;;
        esac
        ;;
    *)
        [ "$last" = "$down" ] && [ "$refused" -eq 0 ] && across=$(flip "$across")
        refused=0
        move=$across
        ;;
    esac
    last=$move
    echo "$move"
done
